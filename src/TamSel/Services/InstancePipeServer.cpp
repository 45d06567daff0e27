#include "InstancePipeServer.h"

#include "Log.h"

#include <Platform.h>

#include <QLocalServer>
#include <QLocalSocket>

#include <stdexcept>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

} // namespace

InstancePipeServer::InstancePipeServer(QString pipeName, QObject *parent)
    : QObject(parent), m_pipeName(std::move(pipeName))
{
    m_clientTimeout.setSingleShot(true);
    m_clientTimeout.setInterval(DefaultClientTimeoutMs);
    connect(&m_clientTimeout, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("The client sent no line end within %1 ms").arg(m_clientTimeout.interval())); });

    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseAfterFailureMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        m_paused = false;
        if (isListening())
            takeNextClient();
        else
            listen();
    });
}

InstancePipeServer::~InstancePipeServer()
{
    stop();
}

void InstancePipeServer::start()
{
    m_running = true;
    if (!isListening() && !m_paused)
        listen();
}

void InstancePipeServer::stop()
{
    m_running = false;
    m_paused = false;
    m_pause.stop();
    dropClient();
    if (m_server)
        m_server->close();
}

bool InstancePipeServer::isListening() const
{
    return m_server && m_server->isListening();
}

QString InstancePipeServer::serverName() const
{
    return QString::fromStdString(Platform::localServerName(m_pipeName.toStdString()));
}

void InstancePipeServer::listen()
{
    if (!m_running)
        return;
    const QString name = serverName();
    if (name.isEmpty()) {
        fail(QStringLiteral("Cannot listen on %1: no folder of this user's own for it").arg(m_pipeName));
        return;
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &InstancePipeServer::takeNextClient);
    }
    // A Windows pipe name takes any number of listeners, so a live one is looked for first:
    // one that answers keeps its name, and our listening would only split its callers.
    if (!isStale(name)) {
        fail(QStringLiteral("Cannot listen on %1: a running listener holds it").arg(m_pipeName));
        return;
    }
    if (m_server->listen(name)) {
        logListening();
        return;
    }
    // A crashed instance leaves its socket file behind; a live listener's name is never taken,
    // and neither is anything another user put there.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError && isStale(name)) {
        if (!Platform::isOwnLocalServer(name.toStdString())) {
            fail(QStringLiteral("Cannot listen on %1: its place is taken by another user").arg(m_pipeName));
            return;
        }
        QLocalServer::removeServer(name);
        if (m_server->listen(name)) {
            logListening();
            return;
        }
    }
    fail(QStringLiteral("Cannot listen on %1: %2").arg(m_pipeName, m_server->errorString()));
}

void InstancePipeServer::logListening() const
{
    Log::info(QStringLiteral("create %1 server").arg(m_pipeName));
}

bool InstancePipeServer::isStale(const QString &serverName) const
{
    QLocalSocket probe;
    probe.connectToServer(serverName, QIODevice::WriteOnly);
    const bool live = probe.waitForConnected(100);
    probe.abort();
    return !live;
}

void InstancePipeServer::takeNextClient()
{
    if (m_client || m_paused || !m_running || !m_server || !m_server->hasPendingConnections())
        return;
    m_client = m_server->nextPendingConnection();
    // Written once the connection has arrived, never with what the client sends.
    Log::info(QStringLiteral("wait for connection to %1").arg(m_pipeName));
    m_line.clear();
    m_bomChecked = false;
    connect(m_client, &QLocalSocket::readyRead, this, &InstancePipeServer::readClient);
    connect(m_client, &QLocalSocket::disconnected, this, [this] { finishClient(true); });
    connect(m_client, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        if (error != QLocalSocket::PeerClosedError && m_client)
            fail(QStringLiteral("Reading from the client failed: %1").arg(m_client->errorString()));
    });
    m_clientTimeout.start();
    readClient();
    if (m_client && m_client->state() != QLocalSocket::ConnectedState)
        finishClient(true);
}

void InstancePipeServer::readClient()
{
    if (!m_client)
        return;
    // Keep no more than one capped line (and a mark); the rest of a flood is read and dropped.
    const QByteArray data = m_client->readAll();
    const qsizetype room = MaxLineBytes + byteOrderMark.size() - m_line.size();
    m_line.append(data.left(std::max<qsizetype>(room, 0)));

    if (!m_bomChecked && (m_line.size() >= byteOrderMark.size() || !byteOrderMark.startsWith(m_line))) {
        if (m_line.startsWith(byteOrderMark))
            m_line.remove(0, byteOrderMark.size());
        m_bomChecked = true;
    }
    if (!m_bomChecked)
        return;

    qsizetype end = -1;
    for (qsizetype i = 0; i < m_line.size(); ++i) {
        if (m_line[i] == '\r' || m_line[i] == '\n') {
            end = i;
            break;
        }
    }
    if (end >= 0) {
        m_line.truncate(end);
        finishClient(false);
    } else if (m_line.size() >= MaxLineBytes) {
        m_line.truncate(MaxLineBytes);
        finishClient(false);
    }
}

void InstancePipeServer::finishClient(bool endOfStream)
{
    if (!m_client)
        return;
    if (endOfStream) {
        readClient(); // what arrived before the close
        if (!m_client)
            return;
        if (!m_bomChecked)
            m_line.clear(); // nothing but (part of) a byte-order mark
    }
    const QString line = QString::fromUtf8(m_line);
    m_line.clear();
    dropClient();
    // The next client waits until this one is done with; queued so a backlog of clients that
    // have already gone does not recurse.
    QMetaObject::invokeMethod(this, &InstancePipeServer::takeNextClient, Qt::QueuedConnection);
    if (!line.isEmpty())
        Q_EMIT lineReceived(line);
}

void InstancePipeServer::fail(const QString &what)
{
    Log::error("Pipe error", std::make_exception_ptr(std::runtime_error(what.toStdString())));
    dropClient();
    if (!m_running)
        return;
    m_paused = true;
    m_pause.start();
}

void InstancePipeServer::dropClient()
{
    m_clientTimeout.stop();
    if (!m_client)
        return;
    QLocalSocket *client = m_client;
    m_client = nullptr;
    disconnect(client, nullptr, this, nullptr);
    client->abort();
    client->deleteLater();
}
