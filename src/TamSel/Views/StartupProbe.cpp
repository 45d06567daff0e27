/*
 * Reports start-up milestones and takes a screenshot, each switched on by its own environment
 * variable. Both build on a one-shot hook to a window's frameSwapped signal.
 */
#include "StartupProbe.h"

#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace StartupProbe {
namespace {

bool probing()
{
    // Read once, at the first call; later changes to the variable have no effect.
    static const bool on = qEnvironmentVariableIsSet("TAMSEL_STARTUP_PROBE");
    return on;
}

void onFirstFrame(QQuickWindow *window, std::function<void()> action)
{
    // The lambda needs the connection's handle, which exists only after connect returns, so both
    // share it through a pointer.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto done = std::make_shared<bool>(false);
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [connection, done, action = std::move(action)] {
            // Frames already queued still arrive after the disconnect.
            if (std::exchange(*done, true))
                return;
            QObject::disconnect(*connection);
            action();
        },
        Qt::QueuedConnection);
}

} // namespace

void mark(const char *milestone)
{
    if (!probing())
        return;
    std::fprintf(stdout, "%s\n", milestone);
    // Flushed at once, so a reader on a pipe sees the line when the milestone happens.
    std::fflush(stdout);
}

void markFirstFrame(QQuickWindow *window, const char *milestone)
{
    // Only the pointer is kept until the frame arrives, so the text must live that long, as a
    // string literal does.
    if (probing() && window)
        onFirstFrame(window, [milestone] { mark(milestone); });
}

void screenshotAfterFirstFrame(QQuickWindow *mainWindow)
{
    const QString path = qEnvironmentVariable("TAMSEL_SCREENSHOT");
    if (path.isEmpty() || !mainWindow)
        return;
    onFirstFrame(mainWindow, [window = QPointer<QQuickWindow>(mainWindow), path] {
        // Give the sign-in overlay and the first notices a moment to appear.
        QTimer::singleShot(1500, window, [window, path] {
            if (window)
                window->grabWindow().save(path);
        });
    });
}

} // namespace StartupProbe
