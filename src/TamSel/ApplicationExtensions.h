#pragma once

#include <QPointer>
#include <QWindow>

class QCoreApplication;

// The running application's top-level window, for services that need one (file picker,
// clipboard). The desktop lifetime's main window is whatever window was made main last: the
// splash window at start-up, then the main window.
class ApplicationExtensions {
public:
    // Nothing when no application is given or no main window is set.
    static QWindow *GetTopLevel(QCoreApplication *application);

    static QWindow *mainWindow() { return s_mainWindow; }
    static void setMainWindow(QWindow *window) { s_mainWindow = window; }

private:
    static inline QPointer<QWindow> s_mainWindow;
};
