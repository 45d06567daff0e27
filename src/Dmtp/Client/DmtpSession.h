#pragma once

#include "Codec/Frame.h"
#include "DmtpConfig.h"

#include <QHash>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace Dmtp {

class TcpDmtpClient;

// The socket loop of one client, on its I/O thread: reads frames, answers the core flags,
// matches answers to requests and hands everything else to the plug-ins.
class DmtpSession : public QObject {
    Q_OBJECT
public:
    explicit DmtpSession(TcpDmtpClient &client);
    ~DmtpSession() override;

    void connectAndHandshake(int timeoutMs, std::shared_ptr<QPromise<ConnectResult>> promise);
    void ping(int timeoutMs, std::shared_ptr<QPromise<bool>> promise);
    void send(quint16 flag, const QByteArray &body);
    void close(const QString &reason);
    // Offline without closing the socket (the heartbeat's give-up): pending requests end.
    void goOffline();

private:
    using Answer = std::function<void(const Frame *)>; // null frame: no answer (time-out or closed)

    void onReadyRead();
    void onConnected();
    void onDisconnected();
    void onSocketError();
    void dispatch(const Frame &frame);
    void handleHandshakeAnswer(const Frame &frame);
    void answerPing(const Frame &frame);
    void answerResetId(const Frame &frame);
    void refuseChannel(const Frame &frame);
    void resolveAnswer(const Frame &frame);
    qint32 await(int timeoutMs, Answer answer);
    void sendHandshake();
    void finishConnect(ConnectResult result);
    void failPending();
    void linkLost(const QString &why);
    void touchSocket();

    TcpDmtpClient &m_client;
    QTcpSocket *m_socket = nullptr;
    FrameReader m_reader;
    qint32 m_nextSign = 0;
    struct Pending {
        Answer answer;
        QTimer *timer;
    };
    QHash<qint32, Pending> m_pending;

    std::shared_ptr<QPromise<ConnectResult>> m_connecting;
    QTimer m_connectTimer;
    int m_connectTimeoutMs = 5000;
    bool m_closing = false;
};

} // namespace Dmtp
