#pragma once

#include <QStringList>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

// Does ahead of time the work that the first use of a QML file of the TamSel module would
// otherwise do while the user waits. A later QQmlComponent (or Loader) for a file started here
// takes the compiled type from the engine's cache, or waits for the compilation still under way;
// the compiled types stay referenced for as long as this object lives.
class ComponentWarmUp {
public:
    explicit ComponentWarmUp(QQmlEngine &engine);
    ~ComponentWarmUp();

    // Starts compiling, on the engine's loader thread, each of `paths` ("Views/MainWindow.qml")
    // not started yet.
    void compile(const QStringList &paths);
    // Makes one instance of `path` and drops it at once, for what a type sets up on its first
    // instance only. Done once per file.
    void instantiateOnce(const QString &path);

private:
    QQmlComponent *component(const QString &path, bool asynchronous);

    QQmlEngine &m_engine;
    QStringList m_paths;
    std::vector<std::unique_ptr<QQmlComponent>> m_components;
    QStringList m_instantiated;
};
