/*
 * Keeps one QML component per path, so a file asked for twice is loaded once, and can create a
 * throwaway instance of it.
 */
#include "ComponentWarmUp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

ComponentWarmUp::ComponentWarmUp(QQmlEngine &engine) : m_engine(engine) {}

ComponentWarmUp::~ComponentWarmUp() = default;

void ComponentWarmUp::compile(const QStringList &paths)
{
    for (const QString &path : paths)
        component(path, true);
}

void ComponentWarmUp::instantiateOnce(const QString &path)
{
    if (m_instantiated.contains(path))
        return;
    // Recorded before the attempt, so a file that fails is not tried again.
    m_instantiated.append(path);
    QQmlComponent *made = component(path, false);
    // Errors are left to the real use of the file, which reports them.
    if (made->isReady())
        delete made->create();
}

QQmlComponent *ComponentWarmUp::component(const QString &path, bool asynchronous)
{
    // A path and its component share one index, so both lists must grow together. A known path
    // keeps the compilation mode it was first started with.
    const qsizetype known = m_paths.indexOf(path);
    if (known >= 0)
        return m_components[static_cast<size_t>(known)].get();
    m_paths.append(path);
    m_components.push_back(std::make_unique<QQmlComponent>(
        &m_engine, QUrl(QStringLiteral("qrc:/TamSel/") + path),
        asynchronous ? QQmlComponent::Asynchronous : QQmlComponent::PreferSynchronous));
    return m_components.back().get();
}
