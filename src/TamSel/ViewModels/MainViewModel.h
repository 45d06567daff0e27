#pragma once

#include "Command.h"
#include "DialogHost.h"
#include "MenuViewModel.h"
#include "MessageBus.h"
#include "NetworkCheck.h"
#include "ViewModelBase.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NativeNotifier;
class NotificationManager;
struct FileReceivedPluginEventArgs;

namespace Dmtp {
class DmtpLogger;
class DmtpPlugin;
class TcpDmtpClient;
struct DmtpMessageEventArgs;
} // namespace Dmtp

// The main window's content: navigation between the pages, the signed-in state, the sign-in
// flow, the network check, and the receiving end of the message bus ("MenuClick", "MustLogin",
// "Toast"). One instance lives for the whole run; the print-host links are added in
// MainViewModelConnections.cpp.
class MainViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(MenuViewModel *Menus READ Menus CONSTANT)
    Q_PROPERTY(QObject *Content READ Content NOTIFY ContentChanged)
    Q_PROPERTY(bool IsCollapsed READ IsCollapsed WRITE setIsCollapsed NOTIFY IsCollapsedChanged)
    Q_PROPERTY(QString FooterText READ FooterText NOTIFY FooterTextChanged)
    Q_PROPERTY(Command *Feedback READ Feedback CONSTANT)
    Q_PROPERTY(bool IsLogin READ IsLogin NOTIFY IsLoginChanged)
    Q_PROPERTY(bool NetworkError READ NetworkError NOTIFY NetworkErrorChanged)

public:
    static constexpr int ToastExpirationMs = 10000;
    static constexpr int NetworkErrorExpirationMs = 20000;

    // What the main view model makes and asks for; production uses PageFactory, DialogFactory
    // and the system's interfaces, tests hand their own.
    struct Factories {
        std::function<QObject *(const QString &key)> page;
        std::function<QObject *()> feedbackPage;
        std::function<QObject *()> loginDialog;
        std::function<QObject *()> passwordChangeDialog;
        NetworkInterfaceSource networkInterfaces;
    };
    static Factories productionFactories();

    explicit MainViewModel(QObject *parent = nullptr);
    explicit MainViewModel(Factories factories, QObject *parent = nullptr);
    ~MainViewModel() override;

    MenuViewModel *Menus() const { return m_menus; }
    QObject *Content() const { return m_content; }
    bool IsCollapsed() const { return m_isCollapsed; }
    void setIsCollapsed(bool collapsed);
    // A null text while the menu is collapsed.
    QString FooterText() const { return m_footerText; }
    Command *Feedback() const { return m_feedback; }
    bool IsLogin() const { return m_isLogin; }
    bool NetworkError() const { return m_networkError; }

    // Handed over by the views: the main window's notification host and overlay dialog host,
    // and the tray's native notifications. None is owned here.
    NotificationManager *notificationManager() const { return m_notificationManager; }
    void setNotificationManager(NotificationManager *manager) { m_notificationManager = manager; }
    void setDialogHost(DialogHost *host) { m_dialogHost = host; }
    void setNativeNotifier(NativeNotifier *notifier) { m_nativeNotifier = notifier; }
    // The same for QML, which passes the host objects; anything else counts as none.
    Q_INVOKABLE void attachNotificationHost(QObject *host);
    Q_INVOKABLE void attachDialogHost(QObject *host);

    void OnRequestNavigation(const QString &key);
    // Starts the sign-in flow and returns; the flow runs on by itself.
    Q_INVOKABLE void ShowLogin(const QString &source);
    // The sign-in flow; completes when it has ended (tests await it).
    QCoro::Task<> ShowLoginAsync(QString source);
    void ShowToast(const QString &text);
    void RefreshNetwork();
    void OnActivate();
    void OnIsCollapsedChanged(bool collapsed);

    // Links to the signed-in user's print hosts.
    QCoro::Task<> ConnectToServerAsync();

    // --- Print-host links (MainViewModelConnections.cpp) ---
    static constexpr quint16 PrintHostPort = 7789;
    // One connected client for `host`, or null when the connection failed; never throws.
    QCoro::Task<Dmtp::TcpDmtpClient *> GetTcpDmtpClient(QString userId, QString userName, QString host);
    void OnFilePluginComplete(const QString &message);
    void OnFileReceived(Dmtp::DmtpPlugin *sender, FileReceivedPluginEventArgs &e);
    // The reconnection check's answer once a ping went unanswered: lost after 3 s without
    // socket traffic, undecided before.
    static std::optional<bool> linkVerdict(bool pingAnswered, const QDateTime &lastActive, const QDateTime &now);
    // Every client that connected, in the order it did; they live as long as this object.
    const QList<Dmtp::TcpDmtpClient *> &clients() const { return m_clients; }
    // Tests reach a print host on a port of their own.
    void setPrintHostPort(quint16 port) { m_printHostPort = port; }

Q_SIGNALS:
    void ContentChanged();
    void IsCollapsedChanged();
    void FooterTextChanged();
    void IsLoginChanged();
    void NetworkErrorChanged();

private:
    // Takes ownership of `page`; the page it replaces is destroyed with its subscriptions.
    void setContent(QObject *page);
    void setIsLogin(bool value) { setField(m_isLogin, value, &MainViewModel::IsLoginChanged); }
    void setNetworkError(bool value)
    {
        setField(m_networkError, value, &MainViewModel::NetworkErrorChanged);
    }
    // Opens one overlay dialog and waits for its result; false when there is no dialog to show.
    QCoro::Task<bool> showDialog(QObject *viewModel, const QString &title);

    // Print-host links (MainViewModelConnections.cpp).
    struct NativeNotification {
        QString title;
        QString message;
        int expirationMs = 0;
    };
    void OnTextMessage(Dmtp::TcpDmtpClient &client, Dmtp::DmtpMessageEventArgs &e);
    std::optional<NativeNotification> GenerateNotification(const QString &category = QString());
    void SendBasicNotification(const QString &text);
    std::shared_ptr<Dmtp::DmtpLogger> printHostLogger();

    QList<Dmtp::TcpDmtpClient *> m_clients;
    std::optional<NativeNotification> _currentNotification;
    quint16 m_printHostPort = PrintHostPort;
    std::shared_ptr<Dmtp::DmtpLogger> m_printHostLogger;

    Factories m_factories;
    MenuViewModel *m_menus;
    QObject *m_content = nullptr;
    bool m_isCollapsed = false;
    QString m_footerText;
    Command *m_feedback = nullptr;
    bool m_isLogin = false;
    bool m_networkError = false;
    NotificationManager *m_notificationManager = nullptr;
    DialogHost *m_dialogHost = nullptr;
    NativeNotifier *m_nativeNotifier = nullptr;
    std::vector<MessageBus::Subscription> m_subscriptions;
};
