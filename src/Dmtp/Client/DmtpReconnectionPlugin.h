#pragma once

#include "DmtpPlugin.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace Dmtp {

// Holds a client online once it has connected: every poll it asks the check whether the link
// is alive (true), lost (false, reconnect now) or undecided (nothing happens). A link whose
// socket has closed is reconnected at the next poll, so attempts never come faster than that.
class DmtpReconnectionPlugin : public QObject, public DmtpPlugin, public IDmtpHandshakedPlugin {
    Q_OBJECT
public:
    using Check = std::function<QFuture<std::optional<bool>>(TcpDmtpClient &, int attempt)>;

    DmtpReconnectionPlugin &UsePolling(int intervalMs)
    {
        m_intervalMs = intervalMs;
        return *this;
    }
    DmtpReconnectionPlugin &SetActionForCheck(Check check)
    {
        m_check = std::move(check);
        return *this;
    }

    void OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e) override;

    int attempts() const { return m_attempts; }

private:
    void poll(TcpDmtpClient &client);
    void reconnect(TcpDmtpClient &client);

    int m_intervalMs = 3000;
    Check m_check;
    int m_attempts = 0;
    bool m_busy = false;
    QPointer<QTimer> m_timer;
};

} // namespace Dmtp
