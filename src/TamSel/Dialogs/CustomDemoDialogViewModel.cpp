#include "CustomDemoDialogViewModel.h"

#include "WechatLogin.h"

#include "FireAndForget.h"
#include "GlobalData.h"
#include "Log.h"
#include "NotificationManager.h"
#include "Services/ConfigStoreService.h"
#include "Services/InstancePipeServer.h"
#include "Services/SimpleCrypto.h"
#include "ToastManager.h"

#include <Platform.h>

#include <stdexcept>

namespace {

const QString NoAnswerText = QStringLiteral("登录失败，请检查手机号和密码");
const QString WechatNoAnswerText = QStringLiteral("微信扫码登录失败");
const QString ChooseCompanyText = QStringLiteral("请选择登录目标");
const QString NameConflictText = QStringLiteral("计算机名称冲突");
const QString RefusedText = QStringLiteral("[3500X]抱歉，登录失败");
const QString FailurePrefix = QStringLiteral("登录失败：");
const QString NoBrowserText = QStringLiteral("无法打开浏览器，请检查默认浏览器设置");
// The company step of a WeChat sign-in sends this fixed text, not the link's state.
const QString CompanyStepState = QStringLiteral("state");
// A refusal handled apart from the others: the user gets the conflict notice, while the password
// and the company list stay untouched.
constexpr qint32 NameConflictCode = 35004;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Success without data counts as a failure: the callers' catch blocks turn this exception into a
// toast. The reference points into `answer` and lives no longer than it.
const LirretClientLoginResultVo &dataOf(const ApiResult<LirretClientLoginResultVo> &answer)
{
    if (!answer.data)
        throw std::runtime_error("The sign-in answer carries no data.");
    return *answer.data;
}

} // namespace

CustomDemoDialogViewModel::CustomDemoDialogViewModel(SignInEnvironment environment, QObject *parent)
    : ViewModelBase(parent), m_environment(std::move(environment))
{
    // The account needs at least 9 characters: with 8 the button stays disabled.
    m_ok = new Command([this](const QVariant &) { return TryLogin(); },
                       [this] { return m_account.size() > 8 && !m_password.isEmpty(); }, this);
    m_confirmLogin = new Command([this](const QVariant &) { return TryLoginStep2(); }, {}, this);
    m_cancel = new Command([this](const QVariant &) { Cancel(); }, {}, this);
    m_openWechatLoginPage = new Command([this](const QVariant &) { OpenBrowser(); }, {}, this);
    m_loadAccount = new Command([this](const QVariant &) { return LoadSavedAccountAsync(); }, {}, this);

    m_monitorTimer.setInterval(m_environment.clipboardPollIntervalMs);
    connect(&m_monitorTimer, &QTimer::timeout, this, [this] { fireAndForget(MonitorCallback()); });
}

CustomDemoDialogViewModel::~CustomDemoDialogViewModel()
{
    stopWatching();
}

// The OK command's condition reads this field, so a real change must make the command ask it
// again.
void CustomDemoDialogViewModel::setAccount(const QString &value)
{
    if (setField(m_account, value, &CustomDemoDialogViewModel::AccountChanged))
        m_ok->raiseCanExecuteChanged();
}

void CustomDemoDialogViewModel::setPassword(const QString &value)
{
    if (setField(m_password, value, &CustomDemoDialogViewModel::PasswordChanged))
        m_ok->raiseCanExecuteChanged();
}

// ToastManager is not a QObject, so this is a cross-cast: it succeeds only for a host whose class
// also derives from ToastManager. Otherwise the pointer becomes null and toast() shows nothing.
void CustomDemoDialogViewModel::attachToastHost(QObject *host)
{
    setToastManager(dynamic_cast<ToastManager *>(host));
}

void CustomDemoDialogViewModel::attachNotificationHost(QObject *host)
{
    setNotificationManager(dynamic_cast<NotificationManager *>(host));
}

void CustomDemoDialogViewModel::activate()
{
    m_loadAccount->execute();
}

void CustomDemoDialogViewModel::deactivate()
{
    Log::debug("CustomDemoDialogViewModel deactivated!");
    stopWatching();
}

// An invalid QVariant means closed without a decision; Cancel() gives false and a finished sign-in
// true.
void CustomDemoDialogViewModel::Close()
{
    closeWith(QVariant());
}

void CustomDemoDialogViewModel::Cancel()
{
    closeWith(false);
}

void CustomDemoDialogViewModel::closeWith(const QVariant &result)
{
    // Whatever closes the dialog ends the WeChat sign-in with it.
    stopWatching();
    // The signal comes last, so nothing here touches a member after a receiver has reacted to it.
    Q_EMIT RequestClose(result);
}

// May run repeatedly and without a sign-in in progress: deactivation, closing and the destructor
// all call it.
void CustomDemoDialogViewModel::stopWatching()
{
    m_monitorTimer.stop();
    m_isMonitoring = false;
    if (m_pipeServer) {
        m_pipeServer->stop();
        m_pipeServer.reset();
    }
    // With no pending state acceptLink() refuses every link, so a clipboard read still under way
    // can no longer start a sign-in.
    m_pendingState.clear();
}

// The pointer itself is the running flag: OpenBrowser() starts the server as soon as it is
// created, and stopWatching() resets it.
bool CustomDemoDialogViewModel::isPipeServerRunning() const
{
    return m_pipeServer != nullptr;
}

QString CustomDemoDialogViewModel::computerName() const
{
    if (m_environment.computerName)
        return m_environment.computerName();
    return QString::fromStdString(Platform::computerName());
}

void CustomDemoDialogViewModel::replaceItems(QStringList items)
{
    // Always a new list, so the view hears exactly one change.
    m_items = std::move(items);
    Q_EMIT ItemsChanged();
}

// m_selectedCompanyName keeps its value; requests read it only while the list is shown.
void CustomDemoDialogViewModel::hideCompanyList()
{
    if (!m_showCompanyListBox)
        return;
    setShowCompanyListBox(false);
    replaceItems({});
}

void CustomDemoDialogViewModel::toast(const QString &text)
{
    if (m_toastManager)
        m_toastManager->Show(text, NoticeKind::Information);
}

QCoro::Task<> CustomDemoDialogViewModel::LoadSavedAccountAsync()
{
    QPointer<CustomDemoDialogViewModel> self(this);
    const std::optional<LocalConfig> config = co_await ConfigStoreService::LoadConfigAsync();
    if (!self)
        co_return;
    if (!config) {
        setAccount(QString(""));
        co_return;
    }
    // Name and password are applied separately: one that was not stored leaves its field as it is.
    if (config->LastUserName)
        setAccount(*config->LastUserName);
    if (config->Pwd) {
        try {
            setPassword(SimpleCrypto::Decrypt(*config->Pwd));
        } catch (...) {
            // A password that no longer decrypts (another key, a damaged file) is left out.
        }
    }
}

bool CustomDemoDialogViewModel::companyChosenOrToast()
{
    if (m_showCompanyListBox && isBlank(m_selectedCompanyName)) {
        toast(ChooseCompanyText);
        return false;
    }
    return true;
}

// With the list shown, pressing OK again also sends the chosen company with the phone and
// password.
QCoro::Task<LoginAnswer> CustomDemoDialogViewModel::phoneRequest()
{
    if (m_showCompanyListBox)
        return m_environment.api.loginByPhoneAndCompanyName(m_account, m_password, m_selectedCompanyName);
    return m_environment.api.loginByPhone(m_account, m_password);
}

QCoro::Task<> CustomDemoDialogViewModel::TryLogin()
{
    // Forgets an earlier WeChat attempt; otherwise the company step of this phone sign-in would go
    // to loginByWechatStep2.
    m_wechatLogin = false;
    return attempt(SavingRule::WhenChecked);
}

// Leaves m_wechatLogin as the first step set it, since companyStepRequest() chooses the request by
// it.
QCoro::Task<> CustomDemoDialogViewModel::TryLoginStep2()
{
    return attempt(SavingRule::WhenCheckedAndAccountGiven);
}

QCoro::Task<LoginAnswer> CustomDemoDialogViewModel::companyStepRequest()
{
    // A WeChat sign-in confirms its company with the first step's token (the API sends it).
    if (m_wechatLogin && m_showCompanyListBox)
        return m_environment.api.loginByWechatStep2(CompanyStepState, computerName(), m_selectedCompanyName);
    return phoneRequest();
}

QCoro::Task<> CustomDemoDialogViewModel::attempt(SavingRule saving)
{
    QPointer<CustomDemoDialogViewModel> self(this);
    setIsLoading(true);
    try {
        // Without a company choice no request is sent, and control falls through to switching the
        // loading state off.
        if (companyChosenOrToast()) {
            // Two plain co_awaits: GCC 12 mishandles a co_await on a conditional expression.
            LoginAnswer answer;
            if (saving == SavingRule::WhenChecked)
                answer = co_await phoneRequest();
            else
                answer = co_await companyStepRequest();
            if (!self)
                co_return;
            co_await handleAnswer(std::move(answer), saving);
        }
    } catch (const std::exception &failure) {
        if (self)
            toast(FailurePrefix + QString::fromUtf8(failure.what()));
    }
    if (self)
        setIsLoading(false);
}

// `answer` is taken by value and so lives in the coroutine frame; `user` below refers into it and
// stays valid across the save.
QCoro::Task<> CustomDemoDialogViewModel::handleAnswer(LoginAnswer answer, SavingRule saving)
{
    if (!answer) {
        toast(NoAnswerText);
        hideCompanyList();
        co_return;
    }
    if (answer->code == 0) {
        const LirretClientLoginResultVo &user = dataOf(*answer);
        // A company list means the sign-in is not finished: the dialog stays open and
        // GlobalData::UserInfo is not set yet.
        if (user.items && !user.items->isEmpty()) {
            replaceItems(*user.items);
            setShowCompanyListBox(true);
            co_return;
        }
        // The company step may follow a WeChat sign-in with no phone number typed. Then, even with
        // the box checked, a blank account makes this false and nothing is saved.
        const bool save = m_isChecked && (saving == SavingRule::WhenChecked || !isBlank(m_account));
        if (save) {
            QPointer<CustomDemoDialogViewModel> self(this);
            const LirretClientLoginResultVo signedIn = user;
            co_await ConfigStoreService::SaveUserNameAsync(m_account, m_password);
            // Set once the save has finished, even if the dialog is gone by then, and before
            // closing, so that receivers of RequestClose find the user in place.
            GlobalData::UserInfo = signedIn;
            if (self)
                closeWith(true);
            co_return;
        }
        GlobalData::UserInfo = user;
        closeWith(true);
        co_return;
    }
    if (answer->code == NameConflictCode) {
        toast(NameConflictText);
        co_return;
    }
    // Only a null message gets the fixed text; an empty but non-null one is shown as it is.
    toast(answer->msg.isNull() ? RefusedText : answer->msg);
    setPassword(QString(""));
    hideCompanyList();
}

void CustomDemoDialogViewModel::OpenBrowser()
{
    setEnableWechatLogin(false);
    // Made before the address, which carries it. Pressing the button again replaces it, so links
    // of an earlier page no longer match.
    m_pendingState = WechatLogin::newState();
    const QUrl address(WechatLogin::qrConnectAddress(m_pendingState), QUrl::StrictMode);
    if (!m_environment.browser || !m_environment.browser->Open(address)) {
        // Without a browser the sign-in cannot go on; let the user try again.
        m_pendingState.clear();
        toast(NoBrowserText);
        setEnableWechatLogin(true);
        return;
    }
    m_monitorTimer.start();
    // A server left from an earlier try is kept: the check reads m_pendingState when a line
    // arrives, so it already compares with the new state.
    if (!m_pipeServer) {
        m_pipeServer = std::make_unique<InstancePipeServer>(m_environment.pipeName);
        connect(m_pipeServer.get(), &InstancePipeServer::lineReceived, this,
                [this](const QString &line) { fireAndForget(CheckForWechatLoginCallback(line)); });
        m_pipeServer->start();
    }
}

QCoro::Task<> CustomDemoDialogViewModel::MonitorCallback()
{
    if (m_isMonitoring || !m_environment.clipboard)
        co_return;
    QPointer<CustomDemoDialogViewModel> self(this);
    try {
        const std::optional<QString> text = co_await m_environment.clipboard->ReadText();
        if (!self)
            co_return;
        if (text && !isBlank(*text)) {
            m_isMonitoring = true;
            // Runs up to its request and returns; the request goes on by itself. A copied line
            // comes with the white space a triple-click takes along.
            fireAndForget(CheckForWechatLoginCallback(text->trimmed()));
            if (self)
                m_isMonitoring = false;
        }
    } catch (...) {
        Log::error("Error while monitoring", std::current_exception());
        if (self)
            m_isMonitoring = false;
    }
}

// `text` is taken by value because callers do not wait: the coroutine needs its own copy once
// their string is gone.
QCoro::Task<> CustomDemoDialogViewModel::CheckForWechatLoginCallback(QString text)
{
    // The text may hold the authorisation code: it never goes to the log.
    Log::info("CheckForWechatLoginCallback -- ");
    const std::optional<WechatLogin::LinkQuery> link = WechatLogin::acceptLink(text, m_pendingState);
    if (!link)
        co_return;

    // The link is still on the clipboard, so another tick would send the same code again. Text
    // that is not accepted returns above and leaves the poll running.
    m_monitorTimer.stop();
    m_isMonitoring = false;
    QPointer<CustomDemoDialogViewModel> self(this);
    // Makes a following company step use loginByWechatStep2 instead of the phone request.
    m_wechatLogin = true;
    setIsLoading(true);
    try {
        const LoginAnswer answer = co_await m_environment.api.loginByWechat(link->code, link->state, computerName());
        if (!self)
            co_return;
        handleWechatAnswer(answer);
    } catch (const std::exception &failure) {
        if (self)
            toast(FailurePrefix + QString::fromUtf8(failure.what()));
    }
    if (self)
        setIsLoading(false);
}

// Unlike handleAnswer() it saves no account. A success without data throws out of here into the
// caller's catch.
void CustomDemoDialogViewModel::handleWechatAnswer(const LoginAnswer &answer)
{
    if (!answer) {
        toast(WechatNoAnswerText);
        return;
    }
    if (answer->code == 0) {
        // The company step sends this first step's token.
        GlobalData::UserInfo = dataOf(*answer);
        const auto &items = GlobalData::UserInfo->items;
        // UserInfo is already set here although the sign-in is unfinished; only closing with true
        // marks the end.
        if (items && !items->isEmpty()) {
            replaceItems(*items);
            setShowCompanyListBox(true);
            return;
        }
        closeWith(true);
        return;
    }
    if (answer->code == NameConflictCode) {
        toast(NameConflictText);
        return;
    }
    toast(answer->msg.isNull() ? RefusedText : answer->msg);
    hideCompanyList();
}
