#include "MainViewModel.h"

#include "DialogFactory.h"
#include "FireAndForget.h"
#include "GlobalData.h"
#include "Log.h"
#include "NotificationManager.h"
#include "PageFactory.h"

#include <Platform.h>

namespace {
const QString FeedbackText = QStringLiteral("反馈");
} // namespace

MainViewModel::Factories MainViewModel::productionFactories()
{
    return {
        .page = &PageFactory::createPage,
        .feedbackPage = &PageFactory::createFeedbackPage,
        .loginDialog = &DialogFactory::createLoginDialog,
        .passwordChangeDialog = &DialogFactory::createPasswordChangeDialog,
        .networkInterfaces = &NetworkCheck::systemInterfaces,
    };
}

MainViewModel::MainViewModel(QObject *parent) : MainViewModel(productionFactories(), parent) {}

MainViewModel::MainViewModel(Factories factories, QObject *parent)
    : ViewModelBase(parent), m_factories(std::move(factories)), m_menus(new MenuViewModel(this)),
      m_footerText(FeedbackText)
{
    MessageBus &bus = MessageBus::instance();
    m_subscriptions.push_back(bus.subscribe(QStringLiteral("MenuClick"), [this](const QVariant &key) {
        OnRequestNavigation(key.toString());
    }));
    m_subscriptions.push_back(bus.subscribe(QStringLiteral("MustLogin"), [this](const QVariant &page) {
        ShowLogin(page.toString());
    }));
    m_subscriptions.push_back(bus.subscribe(QStringLiteral("Toast"), [this](const QVariant &text) {
        ShowToast(text.toString());
    }));
    m_feedback = new Command([this](const QVariant &) { OnActivate(); }, {}, this);
    connect(this, &MainViewModel::IsCollapsedChanged, this,
            [this] { OnIsCollapsedChanged(m_isCollapsed); });
    OnIsCollapsedChanged(m_isCollapsed);
}

MainViewModel::~MainViewModel() = default;

void MainViewModel::setIsCollapsed(bool collapsed)
{
    setField(m_isCollapsed, collapsed, &MainViewModel::IsCollapsedChanged);
}

void MainViewModel::OnIsCollapsedChanged(bool collapsed)
{
    setField(m_footerText, collapsed ? QString() : FeedbackText, &MainViewModel::FooterTextChanged);
}

void MainViewModel::attachNotificationHost(QObject *host)
{
    setNotificationManager(dynamic_cast<NotificationManager *>(host));
}

void MainViewModel::attachDialogHost(QObject *host)
{
    setDialogHost(dynamic_cast<DialogHost *>(host));
}

void MainViewModel::setContent(QObject *page)
{
    if (page == m_content)
        return;
    if (page)
        page->setParent(this); // keeps QML from taking the page over
    QObject *previous = m_content;
    m_content = page;
    Q_EMIT ContentChanged();
    // Destroyed once the view has let go of it (a page never outlives its successor's first
    // event turn), taking its bus subscriptions with it.
    if (previous)
        previous->deleteLater();
}

void MainViewModel::OnRequestNavigation(const QString &key)
{
    if (m_networkError) {
        RefreshNetwork();
        if (m_networkError)
            return;
    }
    if (!m_isLogin) {
        ShowLogin(QStringLiteral("menu"));
        return;
    }
    static const QStringList keys = {QStringLiteral("Printers"), QStringLiteral("Scanner"),
                                     QStringLiteral("Files"), QStringLiteral("MyDevices"),
                                     QStringLiteral("Settings")};
    if (!keys.contains(key) || !m_factories.page)
        return;
    if (QObject *page = m_factories.page(key))
        setContent(page);
}

void MainViewModel::OnActivate()
{
    if (!m_factories.feedbackPage)
        return;
    if (QObject *page = m_factories.feedbackPage())
        setContent(page);
}

void MainViewModel::ShowLogin(const QString &source)
{
    fireAndForget(ShowLoginAsync(source));
}

QCoro::Task<> MainViewModel::ShowLoginAsync(QString source)
{
    RefreshNetwork();
    if (m_networkError)
        co_return;
    GlobalData::desktopIp = GlobalData::myIps.value(0);
    GlobalData::os = QString::fromStdString(Platform::osVersionText());

    QPointer<MainViewModel> self(this);
    QObject *login = m_factories.loginDialog ? m_factories.loginDialog() : nullptr;
    const bool signedIn = co_await showDialog(login, QStringLiteral("请登录"));
    if (!self)
        co_return;
    setIsLogin(signedIn);
    if (!m_isLogin)
        co_return;

    if (GlobalData::UserInfo && GlobalData::UserInfo->resetPwd.value_or(false)) {
        QObject *change = m_factories.passwordChangeDialog ? m_factories.passwordChangeDialog()
                                                           : nullptr;
        co_await showDialog(change, QStringLiteral("请修改初始密码"));
        if (!self)
            co_return;
    }
    if (source == u"PendingFile")
        MessageBus::instance().send(QStringLiteral("PendingFile"),
                                    QStringLiteral("RefreshAfterLogin"));
    fireAndForget(ConnectToServerAsync());
}

QCoro::Task<bool> MainViewModel::showDialog(QObject *viewModel, const QString &title)
{
    if (!viewModel)
        co_return false;
    if (!m_dialogHost) {
        Log::warning(QStringLiteral("No dialog host to show \"%1\"").arg(title));
        delete viewModel;
        co_return false;
    }
    DialogOptions options;
    options.title = title;
    const QVariant result = co_await m_dialogHost->ShowDialog(viewModel, options);
    co_return result.isValid() && result.toBool();
}

void MainViewModel::ShowToast(const QString &text)
{
    if (m_notificationManager)
        m_notificationManager->Show(QString(), text, NoticeKind::Information, ToastExpirationMs);
}

void MainViewModel::RefreshNetwork()
{
    GlobalData::myIps.clear();
    if (m_factories.networkInterfaces)
        GlobalData::myIps = NetworkCheck::usableIpv4Addresses(m_factories.networkInterfaces());
    if (GlobalData::myIps.isEmpty()) {
        setNetworkError(true);
        if (m_notificationManager)
            m_notificationManager->Show(QString(), QStringLiteral("未能获取到本机IP地址，请检查网络连接"),
                                        NoticeKind::Error, NetworkErrorExpirationMs);
    } else {
        setNetworkError(false);
    }
}
