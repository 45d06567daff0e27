#include "SplashHost.h"

#include "ApplicationExtensions.h"
#include "Delay.h"
#include "Converters/ViewLocator.h"
#include "FireAndForget.h"
#include "Views/MainWindowOpened.h"
#include "Views/StartupProbe.h"
#include "ViewModels/MainViewModel.h"
#include "ViewModels/SplashViewModel.h"
#include "Views/WindowFactory.h"

#include <QIcon>
#include <QPointer>
#include <QQuickWindow>

SplashHost::Hooks SplashHost::productionHooks()
{
    return {
        .makeMainViewModel = [] { return std::make_unique<MainViewModel>(); },
        .mainWindowOpened = &MainWindowOpened::ensureScanFolderAndShortcut,
    };
}

SplashHost::SplashHost(QQmlEngine &engine, NativeNotifier *notifier, QObject *parent)
    : SplashHost(engine, notifier, productionHooks(), parent)
{
}

SplashHost::SplashHost(QQmlEngine &engine, NativeNotifier *notifier, Hooks hooks, QObject *parent)
    : QObject(parent), m_engine(engine), m_notifier(notifier), m_hooks(std::move(hooks)),
      m_splashViewModel(std::make_unique<SplashViewModel>()), m_warmUp(engine)
{
    m_splashWindow.reset(WindowFactory::create(
        engine, QStringLiteral("Views/MvvmSplashWindow.qml"),
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_splashViewModel.get())}}));
    if (m_splashWindow)
        m_splashWindow->setIcon(QIcon(QStringLiteral(":/TamSel/Assets/avalonia-logo.ico")));
    ApplicationExtensions::setMainWindow(m_splashWindow.get());
    connect(m_splashViewModel.get(), &SplashViewModel::RequestClose, this,
            [this](const QVariant &result) {
                if (result.toBool())
                    fireAndForget(openNextWindow());
            });
}

SplashHost::~SplashHost()
{
    m_splashWindow.reset();
    m_mainWindow.reset();
}

void SplashHost::show()
{
    if (!m_splashWindow)
        return;
    StartupProbe::markFirstFrame(m_splashWindow.get(), "splash shown");
    m_splashWindow->show();
    // Compiled while the splash runs: the main window, and the sign-in dialog that it opens
    // at once when nobody is signed in.
    m_warmUp.compile({QStringLiteral("Views/MainWindow.qml"),
                    ViewLocator::viewPath(QStringLiteral("CustomDemoDialogViewModel"))});
}

QCoro::Task<QQuickWindow *> SplashHost::CreateNextWindow()
{
    // Started before the warm-up below, which runs inside the wait, not before it.
    QCoro::Task<> wait = delay(std::chrono::milliseconds(NextWindowDelayMs));
    Q_EMIT nextWindowWaitStarted();
    // The wait leaves the UI thread idle: the main window's content is blurred under the
    // sign-in dialog from its first frame on, and the first blur of a process is the slow one.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        m_warmUp.instantiateOnce(QStringLiteral("Views/ModalBlur.qml"));
    co_await std::move(wait);
    m_mainViewModel = m_hooks.makeMainViewModel();
    m_mainViewModel->setNativeNotifier(m_notifier);
    m_mainWindow.reset(WindowFactory::create(
        m_engine, QStringLiteral("Views/MainWindow.qml"),
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_mainViewModel.get())}}));
    if (m_mainWindow)
        m_mainWindow->setIcon(QIcon(QStringLiteral(":/TamSel/Assets/tamsel.ico")));
    StartupProbe::mark("main window made");
    co_return m_mainWindow.get();
}

QCoro::Task<> SplashHost::openNextWindow()
{
    StartupProbe::mark("splash finished");
    QPointer<SplashHost> self(this);
    // The splash stops listening first: its view model's Close below raises RequestClose again.
    disconnect(m_splashViewModel.get(), &SplashViewModel::RequestClose, this, nullptr);
    QQuickWindow *next = co_await CreateNextWindow();
    if (!self)
        co_return;
    if (next) {
        ApplicationExtensions::setMainWindow(next);
        StartupProbe::markFirstFrame(next, "main window shown");
        StartupProbe::screenshotAfterFirstFrame(next);
        next->show();
        Q_EMIT mainWindowShown(next);
        if (m_hooks.mainWindowOpened)
            fireAndForget(m_hooks.mainWindowOpened());
    }
    if (m_splashWindow)
        m_splashWindow->close();
    m_splashViewModel->Close();
    // Dropped together: the window first, then its view model.
    m_splashWindow.reset();
    m_splashViewModel.reset();
}
