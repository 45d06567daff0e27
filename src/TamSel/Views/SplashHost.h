#pragma once

#include <QCoroTask>
#include <QObject>

#include <memory>

class MainViewModel;
class NativeNotifier;
class QQmlEngine;
class QQuickWindow;
class SplashViewModel;

// The splash window and what follows it: the splash view model's progress runs while the splash
// window shows; when it asks to close with true, the next window (the main window with a new
// main view model) is made after 100 ms, becomes the application's main window and shows, and
// the splash window closes.
class SplashHost : public QObject {
    Q_OBJECT

public:
    static constexpr int NextWindowDelayMs = 100;

    // Makes the splash window and its view model and makes the splash the main window.
    SplashHost(QQmlEngine &engine, NativeNotifier *notifier, QObject *parent = nullptr);
    ~SplashHost() override;

    void show();

    // Waits 100 ms, then makes the main window with a new main view model.
    QCoro::Task<QQuickWindow *> CreateNextWindow();

    QQuickWindow *splashWindow() const { return m_splashWindow.get(); }
    QQuickWindow *mainWindow() const { return m_mainWindow.get(); }
    MainViewModel *mainViewModel() const { return m_mainViewModel.get(); }

Q_SIGNALS:
    void mainWindowShown(QQuickWindow *window);

private:
    QCoro::Task<> openNextWindow();

    QQmlEngine &m_engine;
    NativeNotifier *m_notifier;
    // View models outlive the windows bound to them.
    std::unique_ptr<SplashViewModel> m_splashViewModel;
    std::unique_ptr<MainViewModel> m_mainViewModel;
    std::unique_ptr<QQuickWindow> m_splashWindow;
    std::unique_ptr<QQuickWindow> m_mainWindow;
};
