#include "NetworkInterfaces.h"
#include "WideText.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cwchar>
#include <vector>

namespace Platform {
namespace {

std::string addressText(const SOCKADDR *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        auto v4 = reinterpret_cast<const sockaddr_in *>(address)->sin_addr;
        if (::inet_ntop(AF_INET, &v4, text, sizeof text))
            return text;
    } else if (address->sa_family == AF_INET6) {
        auto v6 = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
        if (::inet_ntop(AF_INET6, &v6, text, sizeof text))
            return text;
    }
    return {};
}

std::string text(const wchar_t *wide)
{
    return wide ? Win32::toUtf8(wide, ::wcslen(wide)) : std::string();
}

} // namespace

std::vector<NetworkInterface> networkInterfaces()
{
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list may grow between asking for its size and fetching it: ask again a few times.
    std::vector<unsigned char> buffer(16 * 1024);
    ULONG size = static_cast<ULONG>(buffer.size());
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int tries = 0; tries < 4 && status == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.resize(size);
        status = ::GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                        reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
    }
    if (status != NO_ERROR)
        return {};

    std::vector<NetworkInterface> result;
    for (auto *adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(buffer.data()); adapter;
         adapter = adapter->Next) {
        NetworkInterface item;
        item.name = text(adapter->FriendlyName);
        item.description = text(adapter->Description);
        item.isUp = adapter->OperStatus == IfOperStatusUp;
        for (auto *unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            if (std::string address = addressText(unicast->Address.lpSockaddr); !address.empty())
                item.addresses.push_back(address);
        }
        result.push_back(item);
    }
    return result;
}

} // namespace Platform
