/*
 * Loads a window from the module's QML resources and hands it to the caller, or logs the reason
 * and returns null.
 */
#include "WindowFactory.h"

#include "Log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace WindowFactory {

QQuickWindow *create(QQmlEngine &engine, const QString &path, const QVariantMap &properties)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/TamSel/") + path));
    QObject *object = component.createWithInitialProperties(properties);
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        Log::error(QStringLiteral("Cannot make %1: %2").arg(path, component.errorString()));
        // Not null when the file's root is something other than a window.
        delete object;
        return nullptr;
    }
    // Keeps the QML engine's garbage collector from deleting the caller's window.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

} // namespace WindowFactory
