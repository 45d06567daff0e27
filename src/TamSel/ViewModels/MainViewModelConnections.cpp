// The print-host links of the main view model: one DMTP client per print host of the
// signed-in user, with the scan-file plug-in, heartbeat and reconnection, and the
// notifications for text messages and arrived scans.
#include "MainViewModel.h"

#include "BuildSettings.h"
#include "Client/DmtpHeartbeatPlugin.h"
#include "Client/DmtpReconnectionPlugin.h"
#include "Client/TcpDmtpClient.h"
#include "FileTransfer/DmtpFileTransferFeature.h"
#include "GlobalData.h"
#include "Log.h"
#include "LoggingConfiguration.h"
#include "NativeNotifier.h"
#include "NotificationManager.h"
#include "Scan/FileReceivedPluginEventArgs.h"
#include "Scan/MyFilePlugin.h"

#include <QCoroFuture>
#include <QDir>

#include <stdexcept>

namespace {

constexpr int HeartbeatTickMs = 3000;
constexpr int HeartbeatMaxFailCount = 3;
constexpr int ReconnectionPollMs = 3000;
constexpr int CheckPingTimeoutMs = 5000;
constexpr qint64 LinkLostAfterMs = 3000;
constexpr int NativeNotificationMs = 15000;

std::exception_ptr failure(const QString &message) { return std::make_exception_ptr(std::runtime_error(message.toStdString())); }

} // namespace

QCoro::Task<> MainViewModel::ConnectToServerAsync()
{
    Log::info("start connect");
    if (!GlobalData::UserInfo)
        co_return;
    const LirretClientLoginResultVo user = *GlobalData::UserInfo;
    if (user.userId == 0 || user.printerIP.isEmpty())
        co_return;
    const QString userId = QString::number(user.userId);
    if (user.printers && !user.printers->isEmpty()) {
        // One after another, one link per entry, even when two entries name the same host.
        for (const PrinterItem &printer : *user.printers) {
            if (Dmtp::TcpDmtpClient *client = co_await GetTcpDmtpClient(userId, user.name, printer.printerIP))
                m_clients.append(client);
        }
    } else if (Dmtp::TcpDmtpClient *client = co_await GetTcpDmtpClient(userId, user.name, user.printerIP)) {
        m_clients.append(client);
    }
}

std::shared_ptr<Dmtp::DmtpLogger> MainViewModel::printHostLogger()
{
    if (!m_printHostLogger) {
        const QString folder = LoggingConfiguration::GetLogDirectory();
        QDir().mkpath(folder);
        m_printHostLogger = std::make_shared<Dmtp::DmtpFileLogger>(folder, Dmtp::LogLevel::Debug);
    }
    return m_printHostLogger;
}

QCoro::Task<Dmtp::TcpDmtpClient *> MainViewModel::GetTcpDmtpClient(QString userId, QString userName, QString host)
{
    auto client = std::make_unique<Dmtp::TcpDmtpClient>();
    Dmtp::ConnectResult result;
    try {
        Dmtp::DmtpConfig config;
        config.SetRemoteIPHost(host + QStringLiteral(":%1").arg(m_printHostPort))
            .SetVerifyTimeout(3000)
            .SetVerifyToken(QString::fromUtf8(BuildSettings::DmtpVerifyToken))
            .SetMetadata({{QStringLiteral("lrrt"), QStringLiteral("a")},
                          {QStringLiteral("UserId"), userId},
                          {QStringLiteral("UserName"), userName}})
            .SetLogger(printHostLogger())
            .ConfigurePlugins([this](Dmtp::DmtpPluginManager &plugins) {
                plugins.Add<Dmtp::DmtpFileTransferFeature>();
                const auto scans = plugins.Add<MyFilePlugin>();
                connect(scans.get(), &MyFilePlugin::OnLog, this, &MainViewModel::OnFilePluginComplete, Qt::DirectConnection);
                plugins.Add(MyFilePlugin::Key, [this](Dmtp::DmtpPlugin *sender, Dmtp::PluginEventArgs &e) {
                    OnFileReceived(sender, static_cast<FileReceivedPluginEventArgs &>(e));
                });
                plugins.AddReceived([this](Dmtp::TcpDmtpClient &c, Dmtp::DmtpMessageEventArgs &e) { OnTextMessage(c, e); });
                plugins.Add<Dmtp::DmtpHeartbeatPlugin>(HeartbeatTickMs, HeartbeatMaxFailCount);
                plugins.Add<Dmtp::DmtpReconnectionPlugin>()
                    ->UsePolling(ReconnectionPollMs)
                    .SetActionForCheck([](Dmtp::TcpDmtpClient &c, int) {
                        return c.PingAsync(CheckPingTimeoutMs).then([&c](bool answered) {
                            return linkVerdict(answered, c.GetLastActiveTime(), QDateTime::currentDateTimeUtc());
                        });
                    });
            });
        client->Setup(std::move(config));
        result = co_await client->ConnectAsync();
    } catch (...) {
        result = {Dmtp::ConnectResult::Kind::Failed, Log::describe(std::current_exception())};
    }

    if (result.ok()) {
        client->Logger().Info(QStringLiteral("连接成功"));
        client->setParent(this);
        co_return client.release();
    }
    if (result.kind == Dmtp::ConnectResult::Kind::SocketError) {
        Log::error((QStringLiteral("连接") + host + QStringLiteral("失败")).toStdString(), failure(result.message));
        co_return nullptr;
    }
    Log::error((QStringLiteral("连接扫描仪") + host + QStringLiteral("失败")).toStdString(), failure(result.message));
    if (m_notificationManager)
        m_notificationManager->Show(QString(), QStringLiteral("连接扫描仪") + host + QStringLiteral("失败: 不影响打印"),
                                    NoticeKind::Information);
    co_return nullptr;
}

std::optional<bool> MainViewModel::linkVerdict(bool pingAnswered, const QDateTime &lastActive, const QDateTime &now)
{
    if (pingAnswered)
        return true;
    if (lastActive.msecsTo(now) >= LinkLostAfterMs)
        return false;
    return std::nullopt;
}

void MainViewModel::OnTextMessage(Dmtp::TcpDmtpClient &client, Dmtp::DmtpMessageEventArgs &e)
{
    // Runs on the link's I/O thread; the notifications are shown on the UI thread.
    const QString text = QString::fromUtf8(e.Body);
    Log::info(QStringLiteral("收到服务器回信，内容：") + Dmtp::escapeControls(text));
    client.RunOnAndWait(this, [this, text] {
        try {
            SendBasicNotification(text);
        } catch (...) {
            Log::error("Failed send native toast", std::current_exception());
        }
        try {
            if (m_notificationManager)
                m_notificationManager->Show(QString(), text, NoticeKind::Information);
        } catch (...) {
            Log::error("Failed Notification", std::current_exception());
        }
    });
    e.InvokeNext();
}

void MainViewModel::OnFilePluginComplete(const QString &message)
{
    try {
        Log::info(QStringLiteral("OnFilePluginComplete: ") + message);
        // The plug-in goes on at once; the notification follows on the UI thread.
        QMetaObject::invokeMethod(
            this,
            [this] {
                try {
                    SendBasicNotification(QStringLiteral("收到新的扫描文件啦"));
                } catch (...) {
                    Log::error("Failed send native scan", std::current_exception());
                }
            },
            Qt::QueuedConnection);
    } catch (...) {
        Log::error("Failed OnFilePluginComplete", std::current_exception());
    }
}

void MainViewModel::OnFileReceived(Dmtp::DmtpPlugin *, FileReceivedPluginEventArgs &e)
{
    try {
        Log::info(QStringLiteral("OnFileReceived: ") + Dmtp::escapeControls(e.FileName));
    } catch (...) {
        Log::error("Failed OnFileReceived", std::current_exception());
    }
}

std::optional<MainViewModel::NativeNotification> MainViewModel::GenerateNotification(const QString &)
{
    // One notification facility (the tray's); the category has no channel of its own there.
    if (m_nativeNotifier)
        _currentNotification = NativeNotification{};
    else
        _currentNotification.reset();
    return _currentNotification;
}

void MainViewModel::SendBasicNotification(const QString &text)
{
    if (!GenerateNotification())
        return;
    _currentNotification->title = QStringLiteral("提醒");
    _currentNotification->message = text;
    _currentNotification->expirationMs = NativeNotificationMs;
    m_nativeNotifier->Show(_currentNotification->title, _currentNotification->message, _currentNotification->expirationMs);
}
