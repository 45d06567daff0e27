#include "DmtpHeartbeatPlugin.h"

#include "DmtpSession.h"
#include "TcpDmtpClient.h"

namespace Dmtp {

DmtpHeartbeatPlugin::~DmtpHeartbeatPlugin() = default;

void DmtpHeartbeatPlugin::OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e)
{
    m_failCount = 0;
    if (!m_timer) {
        // Made here, on the I/O thread, and owned by the session so it dies with it.
        m_timer = new QTimer(client.ioContext());
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, &client] { tick(client); });
    }
    m_timer->start(m_tickMs);
    e.InvokeNext();
}

void DmtpHeartbeatPlugin::tick(TcpDmtpClient &client)
{
    if (!client.Online()) {
        m_timer->stop();
        return;
    }
    if (m_pinging || client.GetDmtpLastActiveTime().msecsTo(QDateTime::currentDateTimeUtc()) < m_tickMs)
        return;
    m_pinging = true;
    client.PingAsync(m_pingTimeoutMs).then(m_timer, [this, &client](bool alive) {
        m_pinging = false;
        m_failCount = alive ? 0 : m_failCount + 1;
        if (m_failCount > m_maxFailCount && client.Online()) {
            client.Logger().Warning(QStringLiteral("heartbeat to %1 failed %2 times; link offline")
                                        .arg(client.Config().RemoteIPHost)
                                        .arg(m_failCount));
            client.m_session->goOffline();
            m_timer->stop();
        }
    });
}

} // namespace Dmtp
