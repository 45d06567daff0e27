#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One network interface as the network check sees it, in the order the platform lists them.
struct NetworkInterfaceInfo {
    QString name;
    QString description;
    bool isUp = false;
    QList<QHostAddress> addresses;
};

using NetworkInterfaceSource = std::function<QList<NetworkInterfaceInfo>()>;

namespace NetworkCheck {

// The IPv4 addresses, other than loopback, of the interfaces that are up and whose name and
// description do not contain "VirtualBox", in the order listed.
QStringList usableIpv4Addresses(const QList<NetworkInterfaceInfo> &interfaces);

// This computer's interfaces, as the platform layer lists them.
QList<NetworkInterfaceInfo> systemInterfaces();

} // namespace NetworkCheck
