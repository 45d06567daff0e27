#include "StartupProbe.h"

#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace StartupProbe {

void watch(QQuickWindow *mainWindow)
{
    const bool probe = qEnvironmentVariableIsSet("TAMSEL_STARTUP_PROBE");
    const QString screenshot = qEnvironmentVariable("TAMSEL_SCREENSHOT");
    if (!probe && screenshot.isEmpty())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(mainWindow, &QQuickWindow::frameSwapped, mainWindow,
                                   [=, window = QPointer<QQuickWindow>(mainWindow)] {
        QObject::disconnect(*connection);
        if (probe) {
            std::fputs("main window shown\n", stdout);
            std::fflush(stdout);
        }
        if (!screenshot.isEmpty()) {
            // Give the sign-in overlay and the first notices a moment to appear.
            QTimer::singleShot(1500, window, [window, screenshot] {
                if (window)
                    window->grabWindow().save(screenshot);
            });
        }
    }, Qt::QueuedConnection);
}

} // namespace StartupProbe
