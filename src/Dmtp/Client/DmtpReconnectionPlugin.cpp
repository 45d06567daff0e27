#include "DmtpReconnectionPlugin.h"

#include "DmtpSession.h"
#include "TcpDmtpClient.h"

namespace Dmtp {

void DmtpReconnectionPlugin::OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e)
{
    m_attempts = 0;
    if (!m_timer) {
        m_timer = new QTimer(client.ioContext());
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, &client] { poll(client); });
        m_timer->start(m_intervalMs);
    }
    e.InvokeNext();
}

void DmtpReconnectionPlugin::poll(TcpDmtpClient &client)
{
    if (m_busy)
        return;
    if (!client.SocketConnected()) {
        reconnect(client);
        return;
    }
    if (!m_check) {
        if (!client.Online())
            reconnect(client);
        return;
    }
    m_busy = true;
    QFuture<std::optional<bool>> verdict;
    try {
        verdict = m_check(client, m_attempts);
    } catch (const std::exception &error) {
        client.Logger().Error(QStringLiteral("reconnection check failed: %1").arg(QString::fromUtf8(error.what())));
        m_busy = false;
        return;
    }
    verdict.then(m_timer, [this, &client](std::optional<bool> alive) {
        m_busy = false;
        if (alive.has_value() && !*alive)
            reconnect(client);
    }).onFailed(m_timer, [this] { m_busy = false; });
}

void DmtpReconnectionPlugin::reconnect(TcpDmtpClient &client)
{
    m_busy = true;
    ++m_attempts;
    client.Logger().Info(QStringLiteral("reconnecting to %1 (attempt %2)").arg(client.Config().RemoteIPHost).arg(m_attempts));
    client.ConnectAsync().then(m_timer, [this, &client](const ConnectResult &result) {
        m_busy = false;
        if (result.ok())
            client.Logger().Info(QStringLiteral("reconnected to %1").arg(client.Config().RemoteIPHost));
        else
            client.Logger().Warning(QStringLiteral("reconnect to %1 failed: %2").arg(client.Config().RemoteIPHost, result.message));
    });
}

} // namespace Dmtp
