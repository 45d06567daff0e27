#include "App.h"

#include "ApplicationExtensions.h"
#include "Controls/QmlTypes.h"
#include "FailureHooks.h"
#include "FireAndForget.h"
#include "Log.h"
#include "LoggingConfiguration.h"
#include "Views/NotificationSender.h"
#include "Views/ApplicationFonts.h"
#include "Views/QtTranslations.h"
#include "Views/SplashHost.h"
#include "Views/TrayNotifier.h"

#include <Platform.h>

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const QString ApplicationName = QStringLiteral("岚锐泊川");

} // namespace

int App::Run(int argc, char **argv)
{
    // System notifications belong to this application id.
    Platform::setAppUserModelId(NotificationSender::AppUserModelId);
    QApplication::setApplicationName(ApplicationName);
    QApplication::setApplicationDisplayName(ApplicationName);
    QApplication application(argc, argv);
    NotificationSender::Register();
    // The main window hides on close and the splash closes before it shows: only "退出" ends.
    QApplication::setQuitOnLastWindowClosed(false);
    ApplicationFonts::applyDefault();
    QtTranslations::install(application);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/TamSel/Assets/tamsel.ico")));
    // The same look on every system.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    App app;
    app.OnFrameworkInitializationCompleted();
    return QApplication::exec();
}

App::App() : m_engine(std::make_unique<QQmlEngine>()), m_notifier(std::make_unique<TrayNotifier>())
{
    QmlTypes::prepareEngine(*m_engine);
}

App::~App()
{
    // Windows go before the engine that made them.
    m_splash.reset();
}

void App::OnFrameworkInitializationCompleted()
{
    LoggingConfiguration::ConfigureLogger();
    FailureHooks::install();
    createTrayIcon();
    SubscribeToLifetime();
    m_splash = std::make_unique<SplashHost>(*m_engine, m_notifier.get());
    // The lifetime shows its main window, the splash, when it starts.
    connect(this, &App::lifetimeStarted, this, [this] { m_splash->show(); });
    fireAndForget(CheckForUpdatesAsync());
}

void App::SubscribeToLifetime()
{
    // The lifetime starts when the event loop first runs.
    QTimer::singleShot(0, this, [this] {
        Log::info("Application starting up");
        Q_EMIT lifetimeStarted();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [] { Log::info("Application is shutting down"); });
}

void App::createTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/TamSel/Assets/tray.png")), this);
    m_trayIcon->setToolTip(QStringLiteral("岚锐泊川客户端，请右键操作"));
    m_trayMenu = std::make_unique<QMenu>();
    QAction *open = m_trayMenu->addAction(QStringLiteral("打开"));
    QAction *exit = m_trayMenu->addAction(QStringLiteral("退出"));
    connect(open, &QAction::triggered, this, &App::NativeMenuItem_Click);
    connect(exit, &QAction::triggered, this, &App::NativeMenuExit_Click);
    m_trayIcon->setContextMenu(m_trayMenu.get());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    NativeMenuItem_Click();
            });
    m_notifier->setTrayIcon(m_trayIcon);
    m_trayIcon->show();
}

void App::NativeMenuItem_Click()
{
    QWindow *window = ApplicationExtensions::mainWindow();
    if (!window)
        return;
    window->show();
    if (window->windowStates() != Qt::WindowNoState) {
        window->setWindowStates(Qt::WindowNoState);
        window->requestActivate();
        // Windows lets a background process take the foreground only this way.
        Platform::bringWindowToFront(reinterpret_cast<void *>(window->winId()));
    }
}

void App::NativeMenuExit_Click()
{
    // Leaves the event loop at once: the main window's hide-on-close never gets a say.
    QCoreApplication::exit(0);
}
