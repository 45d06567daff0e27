#pragma once

#include <QCoroTask>
#include <QObject>

#include <memory>

class QQmlEngine;
class QSystemTrayIcon;
class QMenu;
class SplashHost;
class TrayNotifier;

// The application object: the UI toolkit's set-up, the failure logging, the tray icon with its
// menu, and the splash window as the first main window. Everything after that comes from the
// splash window and the main view model.
class App : public QObject {
    Q_OBJECT

public:
    // Runs the UI application of the first instance; returns the process's exit code.
    static int Run(int argc, char **argv);

    App();
    ~App() override;

    // Once the toolkit is ready: log again, failure hooks, lifetime logging, splash window,
    // update check.
    void OnFrameworkInitializationCompleted();

    // The lifetime's start and exit, as they are logged.
    void SubscribeToLifetime();

    // A click on the tray icon, or its "打开": brings the main window back.
    void NativeMenuItem_Click();
    // The tray's "退出": ends the application with exit code 0.
    void NativeMenuExit_Click();

    QQmlEngine &engine() { return *m_engine; }

Q_SIGNALS:
    void lifetimeStarted();

private:
    void createTrayIcon();
    // The silent update check; its outcome is never examined here.
    QCoro::Task<> CheckForUpdatesAsync();

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QMenu> m_trayMenu;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::unique_ptr<TrayNotifier> m_notifier;
    std::unique_ptr<SplashHost> m_splash;
};
