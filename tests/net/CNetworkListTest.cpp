/*
 * Checks how the list of network adapters is built from a set of interfaces that each test
 * supplies itself. Link makes one interface, ScopedNetInterfaces puts the set in place of the
 * machine's own, and a CNetworkList made afterwards is compared with it. The set must therefore be
 * installed before the list is constructed. The tests also cover the helpers that count adapters
 * with an address and derive a device id from the list.
 */
#include <gtest/gtest.h>

#include <net/if_arp.h>

#include "foundation/DeviceId.h"
#include "net/CNetworkList.h"
#include "net/CountAdaptersWithAddress.h"
#include "net/NetworkDeviceId.h"
#include "platform/net/ScopedNetInterfaces.h"

namespace {

using plat::Ipv4;
using plat::NetInterface;

NetInterface Link(const char* name, std::vector<in_addr> addresses, std::vector<std::uint8_t> mac = {},
                  const char* gateway = "0.0.0.0") {
    NetInterface link;
    link.name = name;
    link.hardwareType = ARPHRD_ETHER;
    link.hardwareAddress = std::move(mac);
    link.ipv4Addresses = std::move(addresses);
    link.gateway = Ipv4(gateway);
    return link;
}

TEST(NetworkList, OneRecordPerAdapterAndAddress) {
    plat::ScopedNetInterfaces net;
    // The loopback adapter gets no record: eth0 and eth1 give two each and eth2 gives one, which
    // makes five.
    NetInterface loopback = Link("lo", {Ipv4("127.0.0.1")});
    loopback.loopback = true;
    net.SetInterfaces({loopback, Link("eth0", {Ipv4("192.168.1.20"), Ipv4("192.168.7.3")}, {}, "192.168.1.1"),
                       Link("eth1", {Ipv4("10.0.0.5"), Ipv4("10.0.1.5")}), Link("eth2", {})});

    const CNetworkList list;

    ASSERT_EQ(list.Count(), 5);
    const char* names[] = {"eth0", "eth0", "eth1", "eth1", "eth2"};
    const char* addresses[] = {"192.168.1.20", "192.168.7.3", "10.0.0.5", "10.0.1.5", "0.0.0.0"};
    const char* gateways[] = {"192.168.1.1", "192.168.1.1", "0.0.0.0", "0.0.0.0", "0.0.0.0"};
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetAdapterName(i), names[i]);
        EXPECT_EQ(list.GetDescription(i), names[i]);
        EXPECT_EQ(list.GetAddressText(i), addresses[i]);
        EXPECT_EQ(list.GetGatewayText(i), gateways[i]);
        // An adapter without an address is listed, but has none.
        EXPECT_EQ(list.HasAddress(i), i < 4);
    }
}

TEST(NetworkList, AdaptersWithAnAddressAreCountedOnceEach) {
    plat::ScopedNetInterfaces net;
    net.SetInterfaces({Link("eth0", {Ipv4("192.168.1.20"), Ipv4("192.168.7.3")}), Link("eth1", {Ipv4("10.0.0.5")}),
                       Link("eth2", {}), Link("eth3", {Ipv4("0.0.0.0")})});
    EXPECT_EQ(CountAdaptersWithAddress(), 2);
    net.SetInterfaces({});
    EXPECT_EQ(CountAdaptersWithAddress(), 0);
}

TEST(NetworkList, OutOfRangeGivesEmptyAnswers) {
    plat::ScopedNetInterfaces net;
    net.SetInterfaces({Link("eth0", {Ipv4("192.168.1.20")}, {1, 2, 3, 4, 5, 6})});
    const CNetworkList list;
    // The list holds a single record, so 1 is the first index past the end and -1 lies just below
    // the start.
    for (const int i : {-1, 1, 1000}) {
        EXPECT_FALSE(list.HasAddress(i));
        EXPECT_EQ(list.GetAddressText(i), "");
        EXPECT_EQ(list.GetGatewayText(i), "");
        EXPECT_EQ(list.GetAdapterName(i), "");
        EXPECT_EQ(list.GetDescription(i), "");
        EXPECT_EQ(list.GetHardwareAddress(i), 0u);
    }
}

TEST(NetworkList, HardwareAddressReadsLittleEndian) {
    plat::ScopedNetInterfaces net;
    // The first byte becomes the lowest: 00 11 22 33 44 55 reads as 0x554433221100. An adapter
    // without a hardware address reads as 0.
    net.SetInterfaces({Link("eth0", {Ipv4("192.168.1.20")}, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}),
                       Link("ib0", {Ipv4("192.168.1.21")}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                       Link("tun0", {Ipv4("192.168.1.22")})});
    const CNetworkList list;
    EXPECT_EQ(list.GetHardwareAddress(0), 0x554433221100u);
    // Only the first 8 bytes of a longer link address are kept.
    EXPECT_EQ(list.GetHardwareAddress(1), 0x0807060504030201u);
    EXPECT_EQ(list.GetHardwareAddress(2), 0u);
}

TEST(NetworkList, AdapterKinds) {
    struct Case {
        unsigned short hardwareType;
        bool wireless;
        bool ethernet;
        bool wifi;
    };
    // The wireless mark outweighs the hardware type: an ARPHRD_ETHER adapter with the mark counts
    // as wireless and not as Ethernet. PPP and typeless adapters count as neither.
    for (const Case c : {Case{ARPHRD_ETHER, false, true, false}, Case{ARPHRD_ETHER, true, false, true},
                         Case{ARPHRD_PPP, false, false, false}, Case{ARPHRD_NONE, false, false, false}}) {
        plat::ScopedNetInterfaces net;
        NetInterface link = Link("if0", {Ipv4("10.0.0.1")});
        link.hardwareType = c.hardwareType;
        link.wireless = c.wireless;
        net.SetInterfaces({link});
        const CNetworkList list;
        EXPECT_EQ(list.HasEthernet(), c.ethernet) << c.hardwareType << " " << c.wireless;
        EXPECT_EQ(list.HasWireless(), c.wifi) << c.hardwareType << " " << c.wireless;
    }
}

TEST(NetworkList, EmptyWhenTheAdaptersCannotBeRead) {
    plat::ScopedNetInterfaces net;
    net.SetInterfaces({Link("eth0", {Ipv4("192.168.1.20")})});
    // An adapter is set up first, so the empty list can only come from the failed read.
    net.FailReads(plat::ERROR_NOT_SUPPORTED);
    EXPECT_EQ(CNetworkList().Count(), 0);
}

TEST(NetworkList, DeviceIdComesFromTheFirstAdapterWithAnAddressAndAHardwareAddress) {
    plat::ScopedNetInterfaces net;
    // The first two adapters each lack one half: eth0 has a hardware address but no IP address,
    // tun0 the reverse. Only eth1 has both, so it alone decides the id.
    net.SetInterfaces({Link("eth0", {}, {9, 9, 9, 9, 9, 9}), Link("tun0", {Ipv4("10.8.0.2")}),
                       Link("eth1", {Ipv4("192.168.1.20")}, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55})});
    // The identity pairs the address as text with the hardware address as a little-endian number,
    // so a change to either form would also change the id.
    const std::vector<AdapterIdentity> expected = {{"192.168.1.20", 0x554433221100u}};
    EXPECT_EQ(GetDeviceId(CNetworkList()), GetDeviceId(expected));
    EXPECT_EQ(GetDeviceId(CNetworkList()).size(), 32u);
}

}  // namespace
