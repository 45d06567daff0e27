#include "NetworkCheck.h"

#include "NetworkInterfaces.h"

namespace NetworkCheck {

QStringList usableIpv4Addresses(const QList<NetworkInterfaceInfo> &interfaces)
{
    static const QString virtualBox = QStringLiteral("VirtualBox");
    QStringList result;
    for (const NetworkInterfaceInfo &info : interfaces) {
        if (!info.isUp || info.name.contains(virtualBox) || info.description.contains(virtualBox))
            continue;
        for (const QHostAddress &address : info.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                result.append(address.toString());
        }
    }
    return result;
}

QList<NetworkInterfaceInfo> systemInterfaces()
{
    // From the platform layer, not QNetworkInterface: on Windows Qt gives no adapter description,
    // so a renamed VirtualBox adapter would pass the filter.
    QList<NetworkInterfaceInfo> result;
    for (const Platform::NetworkInterface &iface : Platform::networkInterfaces()) {
        NetworkInterfaceInfo info;
        info.name = QString::fromStdString(iface.name);
        info.description = QString::fromStdString(iface.description);
        info.isUp = iface.isUp;
        for (const std::string &address : iface.addresses)
            info.addresses.append(QHostAddress(QString::fromStdString(address)));
        result.append(info);
    }
    return result;
}

} // namespace NetworkCheck
