#pragma once

#include "DmtpPlugin.h"
#include "Logging/DmtpLogger.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace Dmtp {

// The plug-ins of one client, in the order they were added, and the keyed events that
// plug-ins raise for each other. All calls happen on the client's I/O thread, except the
// set-up, which happens before the client connects.
class DmtpPluginManager {
public:
    template <typename Args>
    using Handler = std::function<void(TcpDmtpClient &, Args &)>;
    using KeyedHandler = std::function<void(DmtpPlugin *sender, PluginEventArgs &)>;

    explicit DmtpPluginManager(std::shared_ptr<DmtpLogger> logger) : m_logger(std::move(logger)) {}

    // Makes a plug-in, handing it the client's logger when it takes one.
    template <typename Plugin, typename... Rest>
    std::shared_ptr<Plugin> Add(Rest &&...rest)
    {
        std::shared_ptr<Plugin> plugin;
        if constexpr (std::is_constructible_v<Plugin, std::shared_ptr<DmtpLogger>, Rest...>)
            plugin = std::make_shared<Plugin>(m_logger, std::forward<Rest>(rest)...);
        else
            plugin = std::make_shared<Plugin>(std::forward<Rest>(rest)...);
        Add(std::static_pointer_cast<DmtpPlugin>(plugin));
        return plugin;
    }
    void Add(std::shared_ptr<DmtpPlugin> plugin);

    // Single handlers for one plug-in point, in the chain beside the plug-in objects.
    void AddReceived(Handler<DmtpMessageEventArgs> handler) { m_received.push_back(std::move(handler)); }
    void AddTransferring(Handler<FileTransferringEventArgs> handler) { m_transferring.push_back(std::move(handler)); }
    void AddTransferred(Handler<FileTransferredEventArgs> handler) { m_transferred.push_back(std::move(handler)); }

    // Keyed events: a plug-in raises its own event under its key; others subscribe to it.
    void Add(const QString &key, KeyedHandler handler) { m_keyed[key].push_back(std::move(handler)); }
    void Raise(const QString &key, DmtpPlugin *sender, PluginEventArgs &e);

    void RaiseReceived(TcpDmtpClient &client, DmtpMessageEventArgs &e) { run(m_received, client, e); }
    void RaiseTransferring(TcpDmtpClient &client, FileTransferringEventArgs &e) { run(m_transferring, client, e); }
    void RaiseTransferred(TcpDmtpClient &client, FileTransferredEventArgs &e) { run(m_transferred, client, e); }
    void RaiseRouting(TcpDmtpClient &client, PackageRouterEventArgs &e) { run(m_routing, client, e); }
    void RaiseHandshaked(TcpDmtpClient &client, PluginEventArgs &e) { run(m_handshaked, client, e); }
    void RaiseClosed(TcpDmtpClient &client, ClosedEventArgs &e) { run(m_closed, client, e); }

    const std::shared_ptr<DmtpLogger> &logger() const { return m_logger; }
    const std::vector<std::shared_ptr<DmtpPlugin>> &plugins() const { return m_plugins; }

private:
    template <typename Args>
    static void run(const std::vector<Handler<Args>> &chain, TcpDmtpClient &client, Args &e, std::size_t index = 0)
    {
        if (index >= chain.size())
            return;
        e.m_next = [&chain, &client, &e, index] { run(chain, client, e, index + 1); };
        chain[index](client, e);
    }

    std::shared_ptr<DmtpLogger> m_logger;
    std::vector<std::shared_ptr<DmtpPlugin>> m_plugins;
    std::vector<Handler<DmtpMessageEventArgs>> m_received;
    std::vector<Handler<FileTransferringEventArgs>> m_transferring;
    std::vector<Handler<FileTransferredEventArgs>> m_transferred;
    std::vector<Handler<PackageRouterEventArgs>> m_routing;
    std::vector<Handler<PluginEventArgs>> m_handshaked;
    std::vector<Handler<ClosedEventArgs>> m_closed;
    QHash<QString, std::vector<KeyedHandler>> m_keyed;
};

} // namespace Dmtp
