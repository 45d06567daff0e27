#include "NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <iphlpapi.h>
#include <vector>
#else
#include <net/if.h>
#endif

namespace {

bool holds(const std::vector<std::string> &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(NetworkInterfacesTest, ListsTheLoopbackUpWithNamesAndDescriptions)
{
    const auto all = Platform::networkInterfaces();
    ASSERT_FALSE(all.empty());
    std::set<std::string> names;
    bool loopbackUp = false;
    for (const auto &i : all) {
        EXPECT_FALSE(i.name.empty());
        EXPECT_FALSE(i.description.empty()) << i.name;
        EXPECT_TRUE(names.insert(i.name).second) << "listed twice: " << i.name;
        for (const auto &address : i.addresses)
            EXPECT_EQ(address.find('%'), std::string::npos) << address;
        loopbackUp = loopbackUp || (i.isUp && holds(i.addresses, "127.0.0.1"));
    }
    EXPECT_TRUE(loopbackUp);
}

#ifdef _WIN32
// The older adapter list of the system names each IPv4 adapter by its description too.
TEST(NetworkInterfacesTest, DescriptionsAndAddressesAgreeWithTheSystemsIpv4AdapterList)
{
    ULONG size = 0;
    ASSERT_EQ(::GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
    std::vector<unsigned char> buffer(size);
    auto *info = reinterpret_cast<IP_ADAPTER_INFO *>(buffer.data());
    ASSERT_EQ(::GetAdaptersInfo(info, &size), static_cast<ULONG>(NO_ERROR));

    const auto all = Platform::networkInterfaces();
    int compared = 0;
    for (const IP_ADAPTER_INFO *adapter = info; adapter; adapter = adapter->Next) {
        const std::string description = adapter->Description;
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&](const Platform::NetworkInterface &i) { return i.description == description; });
        ASSERT_NE(found, all.end()) << description;
        for (const IP_ADDR_STRING *address = &adapter->IpAddressList; address; address = address->Next) {
            const std::string text = address->IpAddress.String;
            if (text != "0.0.0.0") {
                EXPECT_TRUE(holds(found->addresses, text)) << description << " " << text;
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}
#else
TEST(NetworkInterfacesTest, NamesAreTheSystemsInterfaceNames)
{
    std::set<std::string> system;
    if (struct if_nameindex *names = if_nameindex()) {
        for (const struct if_nameindex *n = names; n->if_name; ++n)
            system.insert(n->if_name);
        if_freenameindex(names);
    }
    std::set<std::string> listed;
    for (const auto &i : Platform::networkInterfaces())
        listed.insert(i.name);
    EXPECT_EQ(listed, system);
}
#endif

} // namespace
