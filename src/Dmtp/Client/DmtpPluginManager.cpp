#include "DmtpPluginManager.h"

namespace Dmtp {

QString transferTypeName(TransferType type)
{
    switch (type) {
    case TransferType::Push: return QStringLiteral("Push");
    case TransferType::Pull: return QStringLiteral("Pull");
    case TransferType::SmallPush: return QStringLiteral("SmallPush");
    case TransferType::SmallPull: return QStringLiteral("SmallPull");
    }
    return QString::number(int(type));
}

void DmtpPluginManager::Add(std::shared_ptr<DmtpPlugin> plugin)
{
    DmtpPlugin *raw = plugin.get();
    m_plugins.push_back(plugin);
    // The handlers hold the plug-in alive through m_plugins; raw pointers suffice.
    if (auto *p = dynamic_cast<IDmtpReceivedPlugin *>(raw))
        m_received.push_back([p](TcpDmtpClient &c, DmtpMessageEventArgs &e) { p->OnDmtpReceived(c, e); });
    if (auto *p = dynamic_cast<IDmtpFileTransferringPlugin *>(raw))
        m_transferring.push_back([p](TcpDmtpClient &c, FileTransferringEventArgs &e) { p->OnDmtpFileTransferring(c, e); });
    if (auto *p = dynamic_cast<IDmtpFileTransferredPlugin *>(raw))
        m_transferred.push_back([p](TcpDmtpClient &c, FileTransferredEventArgs &e) { p->OnDmtpFileTransferred(c, e); });
    if (auto *p = dynamic_cast<IDmtpRoutingPlugin *>(raw))
        m_routing.push_back([p](TcpDmtpClient &c, PackageRouterEventArgs &e) { p->OnDmtpRouting(c, e); });
    if (auto *p = dynamic_cast<IDmtpHandshakedPlugin *>(raw))
        m_handshaked.push_back([p](TcpDmtpClient &c, PluginEventArgs &e) { p->OnDmtpHandshaked(c, e); });
    if (auto *p = dynamic_cast<IDmtpClosedPlugin *>(raw))
        m_closed.push_back([p](TcpDmtpClient &c, ClosedEventArgs &e) { p->OnDmtpClosed(c, e); });
    raw->Loaded(*this);
}

void DmtpPluginManager::Raise(const QString &key, DmtpPlugin *sender, PluginEventArgs &e)
{
    const auto it = m_keyed.constFind(key);
    if (it == m_keyed.constEnd())
        return;
    for (const KeyedHandler &handler : *it)
        handler(sender, e);
}

} // namespace Dmtp
