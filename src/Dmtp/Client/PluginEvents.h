#pragma once

#include "Codec/FileTransferPackages.h"
#include "Codec/Status.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace Dmtp {

// Every plug-in event. A handler passes the event on to the next plug-in of the chain by
// calling InvokeNext(); one that does not ends the chain there.
struct PluginEventArgs {
    virtual ~PluginEventArgs() = default;
    void InvokeNext()
    {
        if (auto next = std::exchange(m_next, nullptr))
            next();
    }
    bool Handled = false;

private:
    friend class DmtpPluginManager;
    std::function<void()> m_next;
};

enum class TransferType { Push = 0, Pull = 1, SmallPush = 2, SmallPull = 3 };
QString transferTypeName(TransferType type);

// Asked before a transfer: a plug-in permits it and, for pushes, chooses where it is saved.
struct FileTransferringEventArgs : PluginEventArgs {
    Dmtp::TransferType TransferType = Dmtp::TransferType::Push;
    Dmtp::Metadata Metadata;
    std::optional<RemoteFileInfo> FileInfo;
    QString ResourcePath;
    QString SavePath;
    bool IsPermitOperation = false;
    // Sent to the host as the reason when the transfer is refused.
    QString Message;
    // Whatever a plug-in holds for this transfer (a reserved name): kept until the transfer
    // ends, however it ends.
    std::shared_ptr<void> Reservation;
};

// Told after a transfer, with its outcome.
struct FileTransferredEventArgs : PluginEventArgs {
    Dmtp::TransferType TransferType = Dmtp::TransferType::Push;
    Dmtp::Metadata Metadata;
    std::optional<RemoteFileInfo> FileInfo;
    QString ResourcePath;
    QString SavePath;
    Dmtp::Result Result;
};

struct PackageRouterEventArgs : PluginEventArgs {
    QString RouteType;
    bool IsPermitOperation = false;
};

// A received frame that the core does not handle itself (flag 20 and above).
struct DmtpMessageEventArgs : PluginEventArgs {
    quint16 ProtocolFlag = 0;
    QByteArray Body;
};

struct ClosedEventArgs : PluginEventArgs {
    QString Message;
};

} // namespace Dmtp
