#pragma once

#include "DmtpConfig.h"
#include "DmtpPluginManager.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace Dmtp {

class DmtpSession;

// A DMTP client over TCP. Its socket lives on an I/O thread of its own, and every plug-in
// is called there. The public operations may be called from any thread.
class TcpDmtpClient : public QObject {
    Q_OBJECT
public:
    explicit TcpDmtpClient(QObject *parent = nullptr);
    ~TcpDmtpClient() override;

    // Takes the configuration and builds the plug-ins; call once, before connecting.
    void Setup(DmtpConfig config);

    // Connects (when the socket is not connected) and shakes hands. Also used to reconnect.
    QFuture<ConnectResult> ConnectAsync(int timeoutMs = 5000);
    // True when the host answered in time; false at once while not online.
    QFuture<bool> PingAsync(int timeoutMs = 5000);
    // Sends a frame with any flag (for example a text message); ignored while not connected.
    void Send(quint16 flag, QByteArray body);
    // Ends the link on purpose: a Close frame with the reason, then the socket is closed.
    void Close(const QString &reason = QString());

    // From a plug-in on the I/O thread: runs `work` on the thread of `context` and waits for
    // it. Gives up (false) when the client is being destroyed meanwhile, so a plug-in that
    // waits for the UI thread never holds up the client's end.
    bool RunOnAndWait(QObject *context, std::function<void()> work);

    bool Online() const { return m_online.load(); }
    bool SocketConnected() const { return m_socketConnected.load(); }
    QString Id() const;
    // The last socket send or receive.
    QDateTime GetLastActiveTime() const;
    // The last DMTP frame sent or received.
    QDateTime GetDmtpLastActiveTime() const;

    const DmtpConfig &Config() const { return m_config; }
    DmtpPluginManager &PluginManager() { return *m_plugins; }
    DmtpLogger &Logger() { return *m_config.Logger; }
    QThread *ioThread() const { return m_thread.get(); }
    // An object of the I/O thread that plug-ins give their timers as parent; it goes with the link.
    QObject *ioContext() const;
    bool onIoThread() const { return QThread::currentThread() == m_thread.get(); }

private:
    friend class DmtpSession;
    friend class DmtpHeartbeatPlugin;
    template <typename F>
    void onIo(F &&work);

    DmtpConfig m_config;
    std::unique_ptr<DmtpPluginManager> m_plugins;
    std::unique_ptr<QThread> m_thread;
    DmtpSession *m_session = nullptr; // lives on m_thread
    std::atomic<bool> m_online{false};
    std::atomic<bool> m_disposing{false};
    std::atomic<bool> m_socketConnected{false};
    std::atomic<qint64> m_lastSocketActivityMs{0};
    std::atomic<qint64> m_lastDmtpActivityMs{0};
    mutable QMutex m_idMutex;
    NString m_id;
};

} // namespace Dmtp
