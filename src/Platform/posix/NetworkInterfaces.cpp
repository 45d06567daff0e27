#include "NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>

namespace Platform {
namespace {

// The alias an administrator gave the interface ("ip link set eth0 alias ..."), if any.
std::string aliasOf(const std::string &name)
{
    std::ifstream file("/sys/class/net/" + name + "/ifalias");
    std::string alias;
    std::getline(file, alias);
    return alias;
}

std::string addressText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        if (inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text))
            return text;
    } else if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        if (inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text))
            return text;
    }
    return {};
}

} // namespace

std::vector<NetworkInterface> networkInterfaces()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    // One entry per address (and one for the link itself): gathered per interface, in the
    // order the interfaces first appear.
    std::vector<NetworkInterface> result;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        const std::string name = entry->ifa_name ? entry->ifa_name : "";
        auto found = std::find_if(result.begin(), result.end(), [&](const NetworkInterface &i) { return i.name == name; });
        if (found == result.end()) {
            NetworkInterface added;
            added.name = name;
            const std::string alias = aliasOf(name);
            added.description = alias.empty() ? name : alias;
            added.isUp = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
            result.push_back(added);
            found = result.end() - 1;
        }
        if (entry->ifa_addr) {
            if (std::string text = addressText(entry->ifa_addr); !text.empty())
                found->addresses.push_back(text);
        }
    }
    freeifaddrs(list);
    return result;
}

} // namespace Platform
