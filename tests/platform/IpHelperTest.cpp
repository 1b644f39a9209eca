/*
 * Checks the adapter list, the address table and the address change notice against interfaces that
 * the tests make up. A ScopedNetInterfaces is set up first: SetInterfaces decides what the two
 * queries find, FailReads makes them fail, and Feed passes a netlink message to a waiting
 * notification. The message filter is also tested alone on raw datagrams. The notification tests
 * share a fixture whose event shows whether the wait has ended.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>

#include "platform/kernel/Sync.h"
#include "platform/net/AddressChangeWait.h"
#include "platform/net/IpHelper.h"
#include "platform/net/ScopedNetInterfaces.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::Ipv4;
using plat::NetInterface;

NetInterface Link(const char* name, unsigned short hardwareType, std::vector<in_addr> addresses) {
    NetInterface link;
    link.name = name;
    link.hardwareType = hardwareType;
    link.ipv4Addresses = std::move(addresses);
    return link;
}

TEST(IpHelper, AdaptersLeaveOutLoopbackAndFillEmptyLists) {
    plat::ScopedNetInterfaces net;
    NetInterface loopback = Link("lo", ARPHRD_LOOPBACK, {Ipv4("127.0.0.1")});
    loopback.loopback = true;
    NetInterface wired = Link("eth0", ARPHRD_ETHER, {Ipv4("192.168.1.20"), Ipv4("192.168.1.21")});
    wired.index = 2;
    // The address has six bytes but the adapter record has room for eight, so the test expects a
    // length of 6 and two zero bytes at the end.
    wired.hardwareAddress = {0x02, 0x42, 0xac, 0x11, 0x00, 0x02};
    wired.gateway = Ipv4("192.168.1.1");
    // The loopback stands first on purpose: leaving it out must not leave a gap, so eth0 becomes
    // entry 0 and tun0 entry 1.
    net.SetInterfaces({loopback, wired, Link("tun0", ARPHRD_NONE, {})});

    std::vector<plat::IP_ADAPTER_INFO> adapters;
    ASSERT_EQ(plat::GetAdaptersInfo(adapters), plat::ERROR_SUCCESS);
    ASSERT_EQ(adapters.size(), 2u);

    EXPECT_EQ(adapters[0].AdapterName, "eth0");
    EXPECT_EQ(adapters[0].Index, 2u);
    EXPECT_EQ(adapters[0].Type, plat::MIB_IF_TYPE_ETHERNET);
    EXPECT_EQ(adapters[0].AddressLength, 6u);
    EXPECT_EQ(adapters[0].Address, (std::array<plat::BYTE, 8>{0x02, 0x42, 0xac, 0x11, 0x00, 0x02, 0, 0}));
    EXPECT_EQ(adapters[0].IpAddressList, (std::vector<std::string>{"192.168.1.20", "192.168.1.21"}));
    EXPECT_EQ(adapters[0].GatewayList, std::vector<std::string>{"192.168.1.1"});

    EXPECT_EQ(adapters[1].AdapterName, "tun0");
    EXPECT_EQ(adapters[1].Type, plat::IF_TYPE_TUNNEL);
    EXPECT_EQ(adapters[1].AddressLength, 0u);
    EXPECT_EQ(adapters[1].IpAddressList, std::vector<std::string>{"0.0.0.0"});
    EXPECT_EQ(adapters[1].GatewayList, std::vector<std::string>{"0.0.0.0"});
}

TEST(IpHelper, AdapterTypes) {
    struct Case {
        unsigned short hardwareType;
        bool wireless;
        plat::UINT type;
    };
    // Ethernet hardware stands here twice because the hardware type alone does not decide: the
    // wireless flag turns the same type into IEEE80211. InfiniBand covers the answer for hardware
    // without a type of its own.
    for (const Case c :
         {Case{ARPHRD_ETHER, false, plat::MIB_IF_TYPE_ETHERNET}, Case{ARPHRD_ETHER, true, plat::IF_TYPE_IEEE80211},
          Case{ARPHRD_PPP, false, plat::MIB_IF_TYPE_PPP}, Case{ARPHRD_SIT, false, plat::IF_TYPE_TUNNEL},
          Case{ARPHRD_INFINIBAND, false, plat::MIB_IF_TYPE_OTHER}}) {
        plat::ScopedNetInterfaces net;
        NetInterface link = Link("if0", c.hardwareType, {});
        link.wireless = c.wireless;
        net.SetInterfaces({link});
        std::vector<plat::IP_ADAPTER_INFO> adapters;
        ASSERT_EQ(plat::GetAdaptersInfo(adapters), plat::ERROR_SUCCESS);
        ASSERT_EQ(adapters.size(), 1u);
        EXPECT_EQ(adapters[0].Type, c.type) << c.hardwareType << " " << c.wireless;
    }
}

TEST(IpHelper, NoAdapterAndUnreadableInterfaces) {
    plat::ScopedNetInterfaces net;
    NetInterface loopback = Link("lo", ARPHRD_LOOPBACK, {Ipv4("127.0.0.1")});
    loopback.loopback = true;
    net.SetInterfaces({loopback});
    std::vector<plat::IP_ADAPTER_INFO> adapters;
    // A loopback alone counts as no adapter, which is told by ERROR_NO_DATA and not by success
    // with an empty list.
    EXPECT_EQ(plat::GetAdaptersInfo(adapters), plat::ERROR_NO_DATA);

    // Both queries must hand on the very code given here, which differs from the ERROR_NO_DATA
    // seen just before.
    net.FailReads(plat::ERROR_NOT_SUPPORTED);
    EXPECT_EQ(plat::GetAdaptersInfo(adapters), plat::ERROR_NOT_SUPPORTED);
    std::vector<plat::DWORD> addresses;
    EXPECT_EQ(plat::GetIpAddrTable(addresses, true), plat::ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(addresses.empty());
}

TEST(IpHelper, AddressTableHoldsEveryInterfacesAddressesSorted) {
    plat::ScopedNetInterfaces net;
    NetInterface loopback = Link("lo", ARPHRD_LOOPBACK, {Ipv4("127.0.0.1")});
    loopback.loopback = true;
    net.SetInterfaces({Link("eth0", ARPHRD_ETHER, {Ipv4("192.168.1.20"), Ipv4("10.0.0.9")}), loopback,
                       Link("eth1", ARPHRD_ETHER, {Ipv4("10.0.0.10")})});
    std::vector<plat::DWORD> addresses;
    ASSERT_EQ(plat::GetIpAddrTable(addresses, true), plat::ERROR_SUCCESS);
    std::vector<std::string> texts;
    for (const plat::DWORD address : addresses) {
        // The table holds addresses in network byte order, as in_addr does, so the value goes in
        // without a swap.
        texts.push_back(inet_ntoa(in_addr{address}));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "127.0.0.1", "192.168.1.20"}));
}

TEST(IpHelper, RouteMessagesThatTellOfAnIpv4AddressChange) {
    // The first datagram is taken by value and extended, so the messages made below stay whole and
    // can be used in several cases.
    auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto newV4 = plat::MakeRouteMessage(RTM_NEWADDR, AF_INET);
    const auto delV4 = plat::MakeRouteMessage(RTM_DELADDR, AF_INET);
    const auto newV6 = plat::MakeRouteMessage(RTM_NEWADDR, AF_INET6);
    // The family is IPv4 here too, so this case fails if only the family is looked at and not the
    // message type.
    const auto link = plat::MakeRouteMessage(RTM_NEWLINK, AF_INET);
    auto truncated = newV4;
    // One byte is left after the full netlink header, so the header can be read but the address
    // family in the body must not be relied on.
    truncated.resize(NLMSG_HDRLEN + 1);
    auto overlong = newV4;
    // The message length is the header's first field, so this byte makes it claim at least 255
    // bytes. A parser that believed it would read past the end of the datagram.
    overlong[0] = 0xFF;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> datagram;
        bool change;
    };
    const Case cases[] = {
        {"new IPv4 address", newV4, true},
        {"removed IPv4 address", delV4, true},
        {"new IPv6 address", newV6, false},
        {"link change", link, false},
        {"IPv4 address after others", join(join(link, newV6), delV4), true},
        {"empty", {}, false},
        {"header cut short", {newV4.begin(), newV4.begin() + 8}, false},
        {"body cut short", truncated, false},
        {"length beyond the datagram", overlong, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::detail::IsIpv4AddressChange(c.datagram), c.change) << c.name;
    }
}

class AddressChangeNotifyTest : public ::testing::Test {
protected:
    // The event is manual-reset and starts unset, so asking Signalled does not use up the signal
    // and may be repeated.
    AddressChangeNotifyTest() { m_overlapped.hEvent = plat::CreateEvent(true, false); }
    ~AddressChangeNotifyTest() override {
        // The wait refers to the record and its event, so it is ended before the event is closed
        // and before the members go. Where no wait is left, the call just returns false.
        plat::CancelIPChangeNotify(&m_overlapped);
        plat::CloseHandle(m_overlapped.hEvent);
    }

    // A timeout of zero asks for the state without blocking.
    bool Signalled() const { return plat::WaitForSingleObject(m_overlapped.hEvent, 0) == plat::WAIT_OBJECT_0; }

    plat::ScopedNetInterfaces m_net;
    plat::OVERLAPPED m_overlapped;
};

TEST_F(AddressChangeNotifyTest, EventIsSetByAnIpv4AddressMessage) {
    ASSERT_EQ(plat::NotifyAddrChange(&m_overlapped), plat::ERROR_IO_PENDING);
    EXPECT_FALSE(Signalled());
    ASSERT_TRUE(m_net.Feed(plat::MakeRouteMessage(RTM_DELADDR, AF_INET)));
    // The event need not be set yet when Feed returns, so the state is polled instead of checked
    // once.
    EXPECT_TRUE(test::Eventually([&] { return Signalled(); }));
}

TEST_F(AddressChangeNotifyTest, CancelledWaitClosesItsSocketAndLeavesTheEventAlone) {
    ASSERT_EQ(plat::NotifyAddrChange(&m_overlapped), plat::ERROR_IO_PENDING);
    EXPECT_TRUE(plat::CancelIPChangeNotify(&m_overlapped));
    // Feed returns false when no socket takes the message, which is how the test sees that
    // cancelling closed it. With nobody to receive the message, the event can be checked at once.
    EXPECT_FALSE(m_net.Feed(plat::MakeRouteMessage(RTM_NEWADDR, AF_INET)));
    EXPECT_FALSE(Signalled());
    // The first cancel used up the wait, so a second one finds nothing and says so.
    EXPECT_FALSE(plat::CancelIPChangeNotify(&m_overlapped));
}

TEST_F(AddressChangeNotifyTest, NewWaitReplacesTheEarlierOne) {
    ASSERT_EQ(plat::NotifyAddrChange(&m_overlapped), plat::ERROR_IO_PENDING);
    ASSERT_EQ(plat::NotifyAddrChange(&m_overlapped), plat::ERROR_IO_PENDING);
    // This counts sockets opened so far: two calls on the same record open two, so the second wait
    // does not reuse the first one's socket.
    EXPECT_EQ(m_net.SocketsOpened(), 2u);
    ASSERT_TRUE(m_net.Feed(plat::MakeRouteMessage(RTM_NEWADDR, AF_INET)));
    EXPECT_TRUE(test::Eventually([&] { return Signalled(); }));
}

TEST(AddressChangeNotify, NeedsARecord) {
    EXPECT_EQ(plat::NotifyAddrChange(nullptr), plat::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(plat::CancelIPChangeNotify(nullptr));
}

}  // namespace
