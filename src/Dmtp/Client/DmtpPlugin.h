#pragma once

#include "PluginEvents.h"

namespace Dmtp {

class TcpDmtpClient;
class DmtpPluginManager;

// Base of every plug-in object. A plug-in takes part in the plug-in points whose interface
// it also implements.
class DmtpPlugin {
public:
    virtual ~DmtpPlugin() = default;
    // Called once the manager holds the plug-in.
    virtual void Loaded(DmtpPluginManager &) {}
};

class IDmtpFileTransferringPlugin {
public:
    virtual ~IDmtpFileTransferringPlugin() = default;
    virtual void OnDmtpFileTransferring(TcpDmtpClient &client, FileTransferringEventArgs &e) = 0;
};

class IDmtpFileTransferredPlugin {
public:
    virtual ~IDmtpFileTransferredPlugin() = default;
    virtual void OnDmtpFileTransferred(TcpDmtpClient &client, FileTransferredEventArgs &e) = 0;
};

class IDmtpRoutingPlugin {
public:
    virtual ~IDmtpRoutingPlugin() = default;
    virtual void OnDmtpRouting(TcpDmtpClient &client, PackageRouterEventArgs &e) = 0;
};

class IDmtpReceivedPlugin {
public:
    virtual ~IDmtpReceivedPlugin() = default;
    virtual void OnDmtpReceived(TcpDmtpClient &client, DmtpMessageEventArgs &e) = 0;
};

class IDmtpHandshakedPlugin {
public:
    virtual ~IDmtpHandshakedPlugin() = default;
    virtual void OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e) = 0;
};

class IDmtpClosedPlugin {
public:
    virtual ~IDmtpClosedPlugin() = default;
    virtual void OnDmtpClosed(TcpDmtpClient &client, ClosedEventArgs &e) = 0;
};

} // namespace Dmtp
