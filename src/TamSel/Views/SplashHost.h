#pragma once

#include "Views/ComponentWarmUp.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class MainViewModel;
class NativeNotifier;
class QQmlEngine;
class QQuickWindow;
class SplashViewModel;

// The splash window and what follows it: the splash view model's progress runs while the splash
// window shows; when it asks to close with true, the next window (the main window with a new
// main view model) is made after 100 ms, becomes the application's main window and shows, and
// the splash window closes. What the main window's first frame would otherwise wait for (compiling
// its QML, the first blur) is done while the splash runs and during the 100 ms.
class SplashHost : public QObject {
    Q_OBJECT

public:
    static constexpr int NextWindowDelayMs = 100;

    // What the host makes and does besides its windows; tests replace them.
    struct Hooks {
        std::function<std::unique_ptr<MainViewModel>()> makeMainViewModel;
        // Runs once the main window shows (the scan folder and its shortcut).
        std::function<QCoro::Task<>()> mainWindowOpened;
    };
    static Hooks productionHooks();

    // Makes the splash window and its view model and makes the splash the main window.
    SplashHost(QQmlEngine &engine, NativeNotifier *notifier, QObject *parent = nullptr);
    SplashHost(QQmlEngine &engine, NativeNotifier *notifier, Hooks hooks, QObject *parent = nullptr);
    ~SplashHost() override;

    void show();

    // Waits 100 ms, then makes the main window with a new main view model.
    QCoro::Task<QQuickWindow *> CreateNextWindow();

    QQuickWindow *splashWindow() const { return m_splashWindow.get(); }
    SplashViewModel *splashViewModel() const { return m_splashViewModel.get(); }
    QQuickWindow *mainWindow() const { return m_mainWindow.get(); }
    MainViewModel *mainViewModel() const { return m_mainViewModel.get(); }

Q_SIGNALS:
    // The 100 ms before the main window is made start now.
    void nextWindowWaitStarted();
    void mainWindowShown(QQuickWindow *window);

private:
    QCoro::Task<> openNextWindow();

    QQmlEngine &m_engine;
    NativeNotifier *m_notifier;
    Hooks m_hooks;
    // View models outlive the windows bound to them.
    std::unique_ptr<SplashViewModel> m_splashViewModel;
    std::unique_ptr<MainViewModel> m_mainViewModel;
    std::unique_ptr<QQuickWindow> m_splashWindow;
    std::unique_ptr<QQuickWindow> m_mainWindow;
    ComponentWarmUp m_warmUp;
};
