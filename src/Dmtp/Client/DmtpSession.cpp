#include "DmtpSession.h"

#include "Codec/CoreMessages.h"
#include "Codec/FileTransferPackages.h"
#include "Codec/ProtocolFlags.h"
#include "Codec/Status.h"
#include "TcpDmtpClient.h"

#include <QDateTime>
#include <QTcpSocket>

namespace Dmtp {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// "host:port" split at the last colon; nothing when the text is unusable.
std::optional<std::pair<QString, quint16>> splitHost(const QString &hostAndPort)
{
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = hostAndPort.left(colon).trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = hostAndPort.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || host.isEmpty() || host.contains(QLatin1Char(' ')))
        return std::nullopt;
    return std::pair{host, quint16(port)};
}

} // namespace

DmtpSession::DmtpSession(TcpDmtpClient &client) : m_client(client), m_connectTimer(this)
{
    m_socket = new QTcpSocket(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &DmtpSession::onReadyRead);
    connect(m_socket, &QTcpSocket::connected, this, &DmtpSession::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &DmtpSession::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DmtpSession::onSocketError);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &DmtpSession::touchSocket);
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        m_client.Logger().Warning(QStringLiteral("handshake with %1 timed out").arg(m_client.Config().RemoteIPHost));
        finishConnect({ConnectResult::Kind::Timeout, QStringLiteral("connection timed out")});
        m_socket->abort();
    });
}

DmtpSession::~DmtpSession()
{
    m_closing = true;
    finishConnect({ConnectResult::Kind::Failed, QStringLiteral("client disposed")});
    failPending();
    m_socket->disconnect(this);
    m_socket->abort();
}

void DmtpSession::touchSocket() { m_client.m_lastSocketActivityMs = nowMs(); }

void DmtpSession::connectAndHandshake(int timeoutMs, std::shared_ptr<QPromise<ConnectResult>> promise)
{
    if (m_connecting) {
        promise->addResult(ConnectResult{ConnectResult::Kind::Failed, QStringLiteral("a connection attempt is under way")});
        promise->finish();
        return;
    }
    m_connecting = std::move(promise);
    m_connectTimeoutMs = timeoutMs;
    m_closing = false;
    m_connectTimer.start(timeoutMs);
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // Still connected (for example after the heartbeat gave up): shake hands again on it.
        sendHandshake();
        return;
    }
    const auto target = splitHost(m_client.Config().RemoteIPHost);
    if (!target) {
        finishConnect({ConnectResult::Kind::BadHost,
                       QStringLiteral("unusable remote host \"%1\"").arg(m_client.Config().RemoteIPHost)});
        return;
    }
    m_socket->abort();
    m_reader = FrameReader();
    m_socket->connectToHost(target->first, target->second);
}

void DmtpSession::onConnected()
{
    m_client.m_socketConnected = true;
    touchSocket();
    if (m_connecting)
        sendHandshake();
}

void DmtpSession::sendHandshake()
{
    WaitVerify verify;
    verify.Token = m_client.Config().VerifyToken;
    verify.Metadata = m_client.Config().Metadata;
    // Only an id of the client's own configuration goes out, never one the host assigned
    // earlier: the host reads an id here as a request to rename the new session, which it
    // does not answer while the old session of a half-open link still holds that id.
    verify.Id = m_client.Config().Id;
    if (verify.Id && verify.Id->isEmpty())
        verify.Id.reset();
    verify.Sign = m_nextSign++;
    const qint32 sign = verify.Sign;
    m_pending.insert(sign, {[this](const Frame *frame) {
                                if (frame)
                                    handleHandshakeAnswer(*frame);
                            },
                            nullptr});
    send(Flags::HandshakeRequest, verify.toJson());
}

void DmtpSession::handleHandshakeAnswer(const Frame &frame)
{
    WaitVerify answer;
    try {
        answer = WaitVerify::fromJson(frame.body);
    } catch (const DecodeError &error) {
        finishConnect({ConnectResult::Kind::Failed, QStringLiteral("malformed handshake answer: %1").arg(error.what())});
        m_socket->abort();
        return;
    }
    if (answer.Status != HandshakeAccepted) {
        // The host leaves the socket open after a refusal; close it here.
        finishConnect({ConnectResult::Kind::Refused, answer.Message.value_or(QString())});
        m_socket->abort();
        return;
    }
    {
        QMutexLocker lock(&m_client.m_idMutex);
        m_client.m_id = answer.Id;
    }
    m_client.m_online = true;
    finishConnect({ConnectResult::Kind::Connected, answer.Message.value_or(QString())});
    PluginEventArgs e;
    m_client.PluginManager().RaiseHandshaked(m_client, e);
}

void DmtpSession::finishConnect(ConnectResult result)
{
    m_connectTimer.stop();
    if (auto promise = std::exchange(m_connecting, nullptr)) {
        promise->addResult(result);
        promise->finish();
    }
}

void DmtpSession::ping(int timeoutMs, std::shared_ptr<QPromise<bool>> promise)
{
    if (!m_client.Online()) {
        promise->addResult(false);
        promise->finish();
        return;
    }
    WaitPing ping;
    ping.SourceId = m_client.Id();
    ping.Sign = await(timeoutMs, [promise](const Frame *frame) {
        bool alive = false;
        if (frame) {
            try {
                alive = WaitPing::fromJson(frame->body).Status == quint8(Status::Success);
            } catch (const DecodeError &) {
            }
        }
        promise->addResult(alive);
        promise->finish();
    });
    send(Flags::PingRequest, ping.toJson());
}

qint32 DmtpSession::await(int timeoutMs, Answer answer)
{
    const qint32 sign = m_nextSign++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, sign] {
        const auto pending = m_pending.take(sign);
        if (pending.timer)
            pending.timer->deleteLater();
        if (pending.answer)
            pending.answer(nullptr);
    });
    timer->start(timeoutMs);
    m_pending.insert(sign, {std::move(answer), timer});
    return sign;
}

void DmtpSession::send(quint16 flag, const QByteArray &body)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(encodeFrame(flag, body));
    m_client.m_lastDmtpActivityMs = nowMs();
}

void DmtpSession::close(const QString &reason)
{
    m_closing = true;
    send(Flags::Close, reason.toUtf8());
    m_socket->disconnectFromHost();
}

void DmtpSession::goOffline()
{
    m_client.m_online = false;
    failPending();
}

void DmtpSession::failPending()
{
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        if (p.timer)
            p.timer->deleteLater();
        if (p.answer)
            p.answer(nullptr);
    }
}

void DmtpSession::onReadyRead()
{
    touchSocket();
    m_reader.feed(m_socket->readAll());
    Frame frame;
    while (m_reader.next(frame)) {
        m_client.m_lastDmtpActivityMs = nowMs();
        dispatch(frame);
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    if (m_reader.failed()) {
        // No way to find the next frame boundary: end this link, a fresh one will follow.
        m_client.Logger().Error(QStringLiteral("received data is not DMTP (%1); closing the link").arg(QLatin1String(m_reader.failure())));
        m_socket->abort();
        linkLost(QString::fromLatin1(m_reader.failure()));
    }
}

void DmtpSession::dispatch(const Frame &frame)
{
    // Until the host has accepted this client, it is nobody: only the handshake, pings and a
    // close mean anything; a push or a text message before that is dropped unread.
    if (!m_client.Online()) {
        switch (frame.flag) {
        case Flags::Close:
        case Flags::HandshakeResponse:
        case Flags::PingRequest:
        case Flags::PingResponse:
            break;
        default:
            m_client.Logger().Warning(QStringLiteral("flag %1 before the handshake dropped").arg(frame.flag));
            return;
        }
    }
    switch (frame.flag) {
    case Flags::Close:
        m_client.Logger().Info(QStringLiteral("host closed the link: %1").arg(QString::fromUtf8(frame.body)));
        m_socket->abort();
        linkLost(QString::fromUtf8(frame.body));
        return;
    case Flags::HandshakeResponse:
    case Flags::ResetIdResponse:
    case Flags::PingResponse:
        resolveAnswer(frame);
        return;
    case Flags::ResetIdRequest:
        answerResetId(frame);
        return;
    case Flags::PingRequest:
        answerPing(frame);
        return;
    case Flags::CreateChannelRequest:
        refuseChannel(frame);
        return;
    case Flags::HandshakeRequest:
    case Flags::CreateChannelResponse:
    case Flags::ChannelData:
        return;
    default:
        break;
    }
    if (frame.flag < Flags::FirstApplication)
        return;
    DmtpMessageEventArgs e;
    e.ProtocolFlag = frame.flag;
    e.Body = frame.body;
    try {
        m_client.PluginManager().RaiseReceived(m_client, e);
    } catch (const std::exception &error) {
        m_client.Logger().Error(QStringLiteral("a plug-in failed on flag %1: %2").arg(frame.flag).arg(QString::fromUtf8(error.what())));
    }
}

void DmtpSession::resolveAnswer(const Frame &frame)
{
    qint32 sign = 0;
    try {
        sign = qint32(WaitPing::fromJson(frame.body).Sign);
    } catch (const DecodeError &) {
        m_client.Logger().Warning(QStringLiteral("malformed answer on flag %1 dropped").arg(frame.flag));
        return;
    }
    const auto it = m_pending.find(sign);
    if (it == m_pending.end())
        return;
    const Pending pending = it.value();
    m_pending.erase(it);
    if (pending.timer)
        pending.timer->deleteLater();
    if (pending.answer)
        pending.answer(&frame);
}

void DmtpSession::answerPing(const Frame &frame)
{
    try {
        send(Flags::PingResponse, WaitPing::fromJson(frame.body).pong().toJson());
    } catch (const DecodeError &) {
        m_client.Logger().Warning(QStringLiteral("malformed ping dropped"));
    }
}

void DmtpSession::answerResetId(const Frame &frame)
{
    try {
        WaitSetId setId = WaitSetId::fromJson(frame.body);
        {
            QMutexLocker lock(&m_client.m_idMutex);
            m_client.m_id = setId.NewId;
        }
        setId.Status = quint8(Status::Success);
        send(Flags::ResetIdResponse, setId.toJson());
    } catch (const DecodeError &) {
        m_client.Logger().Warning(QStringLiteral("malformed id change dropped"));
    }
}

void DmtpSession::refuseChannel(const Frame &frame)
{
    try {
        WaitCreateChannelPackage request = WaitCreateChannelPackage::decode(frame.body);
        request.Header = request.Header.answer(quint8(Status::RemoteRefuse));
        send(Flags::CreateChannelResponse, request.encode());
    } catch (const DecodeError &) {
        m_client.Logger().Warning(QStringLiteral("malformed channel request dropped"));
    }
}

void DmtpSession::onDisconnected() { linkLost(QStringLiteral("the connection ended")); }

void DmtpSession::onSocketError()
{
    if (m_connecting && m_socket->state() != QAbstractSocket::ConnectedState) {
        const QString why = m_socket->errorString();
        m_client.m_socketConnected = false;
        finishConnect({ConnectResult::Kind::SocketError, why});
        return;
    }
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return; // disconnected() follows
}

void DmtpSession::linkLost(const QString &why)
{
    const bool wasConnected = m_client.m_socketConnected.exchange(false);
    m_client.m_online = false;
    failPending();
    finishConnect({ConnectResult::Kind::SocketError, why});
    if (!wasConnected)
        return;
    m_client.Logger().Info(QStringLiteral("link to %1 lost: %2").arg(m_client.Config().RemoteIPHost, why));
    ClosedEventArgs e;
    e.Message = why;
    m_client.PluginManager().RaiseClosed(m_client, e);
}

} // namespace Dmtp
