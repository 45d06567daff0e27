#include "TcpDmtpClient.h"

#include "DmtpSession.h"

#include <QSemaphore>
#include <QMetaObject>

namespace Dmtp {

TcpDmtpClient::TcpDmtpClient(QObject *parent) : QObject(parent), m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("dmtp-io"));
    m_thread->start();
}

TcpDmtpClient::~TcpDmtpClient()
{
    m_disposing = true;
    if (m_session) {
        DmtpSession *session = m_session;
        // Waits until the socket is closed there; a plug-in waiting for this thread gives up
        // within its next slice because of m_disposing.
        QMetaObject::invokeMethod(session, [session] { delete session; }, Qt::BlockingQueuedConnection);
    }
    m_thread->quit();
    m_thread->wait();
}

bool TcpDmtpClient::RunOnAndWait(QObject *context, std::function<void()> work)
{
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        context,
        [work = std::move(work), done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, 50)) {
        if (m_disposing)
            return false;
    }
    return true;
}

void TcpDmtpClient::Setup(DmtpConfig config)
{
    m_config = std::move(config);
    if (!m_config.Logger)
        m_config.Logger = std::make_shared<NullLogger>();
    {
        QMutexLocker lock(&m_idMutex);
        m_id = m_config.Id;
    }
    m_plugins = std::make_unique<DmtpPluginManager>(m_config.Logger);
    if (m_config.Plugins)
        m_config.Plugins(*m_plugins);
    m_session = new DmtpSession(*this);
    m_session->moveToThread(m_thread.get());
}

template <typename F>
void TcpDmtpClient::onIo(F &&work)
{
    if (onIoThread())
        work();
    else
        QMetaObject::invokeMethod(m_session, std::forward<F>(work), Qt::QueuedConnection);
}

QFuture<ConnectResult> TcpDmtpClient::ConnectAsync(int timeoutMs)
{
    auto promise = std::make_shared<QPromise<ConnectResult>>();
    promise->start();
    QFuture<ConnectResult> future = promise->future();
    onIo([this, timeoutMs, promise] { m_session->connectAndHandshake(timeoutMs, promise); });
    return future;
}

QFuture<bool> TcpDmtpClient::PingAsync(int timeoutMs)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    if (!Online()) {
        promise->addResult(false);
        promise->finish();
        return future;
    }
    onIo([this, timeoutMs, promise] { m_session->ping(timeoutMs, promise); });
    return future;
}

void TcpDmtpClient::Send(quint16 flag, QByteArray body)
{
    onIo([this, flag, body = std::move(body)] { m_session->send(flag, body); });
}

void TcpDmtpClient::Close(const QString &reason)
{
    onIo([this, reason] { m_session->close(reason); });
}

QObject *TcpDmtpClient::ioContext() const { return m_session; }

QString TcpDmtpClient::Id() const
{
    QMutexLocker lock(&m_idMutex);
    return m_id.value_or(QString());
}

QDateTime TcpDmtpClient::GetLastActiveTime() const
{
    return QDateTime::fromMSecsSinceEpoch(m_lastSocketActivityMs.load(), Qt::UTC);
}

QDateTime TcpDmtpClient::GetDmtpLastActiveTime() const
{
    return QDateTime::fromMSecsSinceEpoch(m_lastDmtpActivityMs.load(), Qt::UTC);
}

} // namespace Dmtp
