#pragma once

#include "Codec/Wire.h"
#include "Logging/DmtpLogger.h"

#include <QString>

#include <functional>
#include <memory>

namespace Dmtp {

class DmtpPluginManager;

// Everything a client is built from, set in the order a caller reads it.
class DmtpConfig {
public:
    // "host:port".
    DmtpConfig &SetRemoteIPHost(QString hostAndPort) { RemoteIPHost = std::move(hostAndPort); return *this; }
    DmtpConfig &SetVerifyTimeout(int ms) { VerifyTimeoutMs = ms; return *this; }
    DmtpConfig &SetVerifyToken(QString token) { VerifyToken = std::move(token); return *this; }
    DmtpConfig &SetId(QString id) { Id = std::move(id); return *this; }
    DmtpConfig &SetMetadata(Dmtp::Metadata metadata) { Metadata = std::move(metadata); return *this; }
    DmtpConfig &SetLogger(std::shared_ptr<DmtpLogger> logger) { Logger = std::move(logger); return *this; }
    DmtpConfig &ConfigurePlugins(std::function<void(DmtpPluginManager &)> configure)
    {
        Plugins = std::move(configure);
        return *this;
    }

    QString RemoteIPHost;
    // Only a service uses it (it closes links not verified in time); kept for completeness.
    int VerifyTimeoutMs = 3000;
    QString VerifyToken;
    NString Id;
    Dmtp::Metadata Metadata;
    std::shared_ptr<DmtpLogger> Logger;
    std::function<void(DmtpPluginManager &)> Plugins;
};

// How a connection attempt ended.
struct ConnectResult {
    enum class Kind {
        Connected,
        SocketError, // the TCP connection could not be made or broke during the handshake
        Timeout,     // no handshake answer in time
        Refused,     // the host refused the verify token
        BadHost,     // the remote host text is unusable
        Failed,      // any other failure (for example a malformed answer)
    };
    Kind kind = Kind::Connected;
    QString message;

    bool ok() const { return kind == Kind::Connected; }
};

} // namespace Dmtp
