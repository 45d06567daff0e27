#include "ViewModels/NetworkCheck.h"

#include <gtest/gtest.h>

namespace {

NetworkInterfaceInfo iface(const char *name, const char *description, bool up,
                           std::initializer_list<const char *> addresses)
{
    NetworkInterfaceInfo info{QString::fromLatin1(name), QString::fromLatin1(description), up, {}};
    for (const char *a : addresses)
        info.addresses.append(QHostAddress(QString::fromLatin1(a)));
    return info;
}

TEST(NetworkCheckTest, KeepsIpv4OfUpInterfacesOutsideVirtualBoxInOrder)
{
    struct Case {
        const char *what;
        QList<NetworkInterfaceInfo> interfaces;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"loopback and IPv6 only",
         {iface("lo", "Loopback", true, {"127.0.0.1", "127.8.9.1", "::1"}),
          iface("eth0", "Ethernet", true, {"fe80::1", "2001:db8::5"})},
         {}},
        {"down interface skipped", {iface("eth0", "Ethernet", false, {"192.168.1.2"})}, {}},
        {"VirtualBox by name or description, case-sensitive",
         {iface("VirtualBox Host-Only", "x", true, {"192.168.56.1"}),
          iface("eth1", "VirtualBox Host-Only Ethernet Adapter", true, {"192.168.57.1"}),
          iface("eth2", "virtualbox lower case", true, {"192.168.58.1"})},
         {"192.168.58.1"}},
        {"order kept, link-local and duplicates kept",
         {iface("wlan0", "Wi-Fi", true, {"fe80::2", "10.1.2.3", "169.254.7.7"}),
          iface("eth0", "Ethernet", true, {"10.1.2.3", "172.16.0.9"})},
         {"10.1.2.3", "169.254.7.7", "10.1.2.3", "172.16.0.9"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NetworkCheck::usableIpv4Addresses(c.interfaces), c.expected) << c.what;
}

TEST(NetworkCheckTest, SystemInterfacesIncludeLoopbackWhichTheFilterDrops)
{
    const QList<NetworkInterfaceInfo> all = NetworkCheck::systemInterfaces();
    EXPECT_FALSE(all.isEmpty());
    for (const QString &address : NetworkCheck::usableIpv4Addresses(all))
        EXPECT_FALSE(address.startsWith(QStringLiteral("127.")));
}

} // namespace
