#pragma once

#include "DmtpPlugin.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace Dmtp {

// Keeps an idle link busy: every tick without DMTP traffic it pings the host, and after more
// than MaxFailCount failures in a row it takes the client offline (the socket stays open).
class DmtpHeartbeatPlugin : public QObject, public DmtpPlugin, public IDmtpHandshakedPlugin {
    Q_OBJECT
public:
    DmtpHeartbeatPlugin(int tickMs, int maxFailCount, int pingTimeoutMs = 5000)
        : m_tickMs(tickMs), m_maxFailCount(maxFailCount), m_pingTimeoutMs(pingTimeoutMs)
    {
    }
    ~DmtpHeartbeatPlugin() override;

    void OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e) override;

    int failCount() const { return m_failCount; }

private:
    void tick(TcpDmtpClient &client);

    int m_tickMs;
    int m_maxFailCount;
    int m_pingTimeoutMs;
    int m_failCount = 0;
    bool m_pinging = false;
    QPointer<QTimer> m_timer;
};

} // namespace Dmtp
