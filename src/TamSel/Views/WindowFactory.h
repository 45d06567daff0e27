#pragma once

#include <QString>
#include <QVariantMap>

class QQmlEngine;
class QQuickWindow;

namespace WindowFactory {

// Makes the window of the TamSel module's file `path` ("Views/MainWindow.qml") with the given
// initial properties; nothing (and the errors logged) when it cannot be made. The caller owns
// the window.
QQuickWindow *create(QQmlEngine &engine, const QString &path, const QVariantMap &properties);

} // namespace WindowFactory
