#pragma once

#include "Command.h"
#include "DialogContext.h"
#include "SignInEnvironment.h"
#include "ViewModelBase.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class InstancePipeServer;
class ToastManager;
class NotificationManager;

// The sign-in dialog: phone and password with "remember me", the company choice when the
// account belongs to several companies, and the WeChat QR sign-in whose link comes back over
// the clipboard or the instance pipe. Closes with true after a successful sign-in, having set
// GlobalData::UserInfo. Lives on the UI thread; a new instance for every dialog.
class CustomDemoDialogViewModel : public ViewModelBase, public DialogContext {
    Q_OBJECT
    Q_PROPERTY(QString Account READ Account WRITE setAccount NOTIFY AccountChanged)
    Q_PROPERTY(QString Password READ Password WRITE setPassword NOTIFY PasswordChanged)
    Q_PROPERTY(bool IsChecked READ IsChecked WRITE setIsChecked NOTIFY IsCheckedChanged)
    Q_PROPERTY(bool EnableWechatLogin READ EnableWechatLogin NOTIFY EnableWechatLoginChanged)
    Q_PROPERTY(bool IsLoading READ IsLoading NOTIFY IsLoadingChanged)
    Q_PROPERTY(bool ShowCompanyListBox READ ShowCompanyListBox NOTIFY ShowCompanyListBoxChanged)
    Q_PROPERTY(QString SelectedCompanyName READ SelectedCompanyName WRITE setSelectedCompanyName
                   NOTIFY SelectedCompanyNameChanged)
    Q_PROPERTY(QStringList Items READ Items NOTIFY ItemsChanged)
    Q_PROPERTY(Command *LoadAccount READ LoadAccount CONSTANT)
    Q_PROPERTY(Command *OK READ OK CONSTANT)
    Q_PROPERTY(Command *ConfirmLogin READ ConfirmLogin CONSTANT)
    Q_PROPERTY(Command *CancelCommand READ CancelCommand CONSTANT)
    Q_PROPERTY(Command *OpenWechatLoginPage READ OpenWechatLoginPage CONSTANT)

public:
    explicit CustomDemoDialogViewModel(SignInEnvironment environment, QObject *parent = nullptr);
    ~CustomDemoDialogViewModel() override;

    QString Account() const { return m_account; }
    void setAccount(const QString &value);
    QString Password() const { return m_password; }
    void setPassword(const QString &value);
    bool IsChecked() const { return m_isChecked; }
    void setIsChecked(bool value) { setField(m_isChecked, value, &CustomDemoDialogViewModel::IsCheckedChanged); }
    bool EnableWechatLogin() const { return m_enableWechatLogin; }
    bool IsLoading() const { return m_isLoading; }
    bool ShowCompanyListBox() const { return m_showCompanyListBox; }
    QString SelectedCompanyName() const { return m_selectedCompanyName; }
    void setSelectedCompanyName(const QString &value)
    {
        setField(m_selectedCompanyName, value, &CustomDemoDialogViewModel::SelectedCompanyNameChanged);
    }
    QStringList Items() const { return m_items; }

    Command *LoadAccount() const { return m_loadAccount; }
    Command *OK() const { return m_ok; }
    Command *ConfirmLogin() const { return m_confirmLogin; }
    Command *CancelCommand() const { return m_cancel; }
    Command *OpenWechatLoginPage() const { return m_openWechatLoginPage; }

    // Handed over by the view once it is in a window; not owned. Until then no toast is shown.
    ToastManager *toastManager() const { return m_toastManager; }
    void setToastManager(ToastManager *manager) { m_toastManager = manager; }
    void setNotificationManager(NotificationManager *manager) { m_notificationManager = manager; }
    // The same for QML, which passes the host objects; anything else counts as none.
    Q_INVOKABLE void attachToastHost(QObject *host);
    Q_INVOKABLE void attachNotificationHost(QObject *host);

    // The view's activation: loads the remembered account (not awaited). Deactivation ends the
    // WeChat sign-in's watches.
    Q_INVOKABLE void activate();
    Q_INVOKABLE void deactivate();

    Q_INVOKABLE void Close() override;
    Q_INVOKABLE void Cancel();

    QCoro::Task<> LoadSavedAccountAsync();
    QCoro::Task<> TryLogin();
    QCoro::Task<> TryLoginStep2();
    // The WeChat button: opens the QR page and starts watching for the link.
    void OpenBrowser();
    // One look at a text that may be the sign-in link; signs in with it when it is the link of
    // the pending sign-in.
    QCoro::Task<> CheckForWechatLoginCallback(QString text);
    // One clipboard check of the poll.
    QCoro::Task<> MonitorCallback();

    // For tests: what the WeChat sign-in is waiting for.
    QString pendingState() const { return m_pendingState; }
    bool isClipboardPollRunning() const { return m_monitorTimer.isActive(); }
    bool isPipeServerRunning() const;

Q_SIGNALS:
    void AccountChanged();
    void PasswordChanged();
    void IsCheckedChanged();
    void EnableWechatLoginChanged();
    void IsLoadingChanged();
    void ShowCompanyListBoxChanged();
    void SelectedCompanyNameChanged();
    void ItemsChanged();
    void RequestClose(const QVariant &result);

private:
    enum class SavingRule { WhenChecked, WhenCheckedAndAccountGiven };

    void setIsLoading(bool value) { setField(m_isLoading, value, &CustomDemoDialogViewModel::IsLoadingChanged); }
    void setEnableWechatLogin(bool value)
    {
        setField(m_enableWechatLogin, value, &CustomDemoDialogViewModel::EnableWechatLoginChanged);
    }
    void setShowCompanyListBox(bool value)
    {
        setField(m_showCompanyListBox, value, &CustomDemoDialogViewModel::ShowCompanyListBoxChanged);
    }
    void replaceItems(QStringList items);
    void hideCompanyList();

    // "请选择登录目标" when the company list is shown without a choice; tells whether to go on.
    bool companyChosenOrToast();
    QCoro::Task<LoginAnswer> phoneRequest();
    QCoro::Task<LoginAnswer> companyStepRequest();
    // One sign-in attempt: "登录" (phone, saving when checked) or "点我登录" (the company step,
    // saving when checked and a phone number was typed).
    QCoro::Task<> attempt(SavingRule saving);
    QCoro::Task<> handleAnswer(LoginAnswer answer, SavingRule saving);
    void handleWechatAnswer(const LoginAnswer &answer);
    void toast(const QString &text);
    void closeWith(const QVariant &result);
    void stopWatching();
    QString computerName() const;

    SignInEnvironment m_environment;
    QString m_account;
    QString m_password;
    bool m_isChecked = true;
    bool m_enableWechatLogin = true;
    bool m_isLoading = false;
    bool m_showCompanyListBox = false;
    QString m_selectedCompanyName;
    QStringList m_items;

    Command *m_loadAccount = nullptr;
    Command *m_ok = nullptr;
    Command *m_confirmLogin = nullptr;
    Command *m_cancel = nullptr;
    Command *m_openWechatLoginPage = nullptr;

    ToastManager *m_toastManager = nullptr;
    NotificationManager *m_notificationManager = nullptr;

    bool m_wechatLogin = false;
    bool m_isMonitoring = false;
    QString m_pendingState;
    QTimer m_monitorTimer;
    std::unique_ptr<InstancePipeServer> m_pipeServer;
};
