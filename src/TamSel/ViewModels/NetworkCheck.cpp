#include "NetworkCheck.h"

#include <QNetworkInterface>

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
    QList<NetworkInterfaceInfo> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        NetworkInterfaceInfo info;
        info.name = iface.name();
        info.description = iface.humanReadableName();
        // "Operational" on Windows is what Qt reports as running.
        info.isUp = iface.flags().testFlags(QNetworkInterface::IsUp | QNetworkInterface::IsRunning);
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            info.addresses.append(entry.ip());
        result.append(info);
    }
    return result;
}

} // namespace NetworkCheck
