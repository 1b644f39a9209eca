/*
 * Checks the connection rank and the list of own locations that a client node derives from the
 * network adapters and from router port bindings. Adapters are either real ones in a private
 * network namespace or scripted ones, and the router is a scripted UPnP client that notes its
 * requests in m_record. A worker may write that record while the test runs, so it is read under
 * its mutex or through WaitUntil. A test starts the node, sets the rank or the mappings, compares
 * OwnLocations, and stops the node to see what gets unmapped.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if_arp.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "net/CPortBinding.h"
#include "platform/net/ScopedNetInterfaces.h"
#include "session/CClientNode.h"
#include "tests/net/NetworkNamespace.h"
#include "tests/net/ScriptedUpnpClient.h"
#include "tests/support/LinkTestSupport.h"

// The client node's own locations: the connection rank from the local adapters, and the routers' port bindings.

namespace {

using plat::Ipv4;

// A node whose runs get a scripted router client.
class PortsNode : public CClientNode {
public:
    // Keeps only a reference to the record, so the record must outlive the node and the clients it
    // hands out. With hold set, a client stays inside its request until the record's Release.
    PortsNode(CClient* client, test::UpnpRecord& record, bool hold)
        : CClientNode(client, {}), m_record(record), m_hold(hold) {}

protected:
    std::shared_ptr<IUpnpClient> NewUpnpClient() const override {
        return std::make_shared<test::ScriptedUpnpClient>(m_record, m_hold);
    }

private:
    test::UpnpRecord& m_record;
    bool m_hold;
};

class ClientNodePortsTest : public test::LinkTest {
protected:
    ClientNodePortsTest() {
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("GetSettings", m_settings);
        m_client.SetResult("GetPortMappingState", static_cast<int>(INADDR_LOOPBACK));
    }
    // Also runs after tests that have already stopped the node, so a second StopNode must do no
    // harm. A test that destroyed the node itself leaves m_node null and is skipped here.
    ~ClientNodePortsTest() override {
        if (m_node) {
            StopNode();
        }
    }

    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void StartNode() {
        ASSERT_TRUE(m_node->Start(nullptr));
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }
    void StopNode() {
        StopLink(*m_node->GetDispatcher());
        m_node->Stop();
    }

    std::vector<CNetworkLocation> OwnLocations() const {
        std::vector<CNetworkLocation> locations;
        m_node->CopyOwnLocations(locations);
        return locations;
    }
    // The offset is for mapped ports: the scripted router's binding is expected one above the
    // link's UDP port, as Port(1).
    std::string Port(int offset = 0) const { return std::to_string(m_node->GetDispatcher()->GetUdpPort() + offset); }
    std::size_t ExternalAddressChanges() const { return m_client.Calls("OnExternalAddressChanged"); }

    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // Declared before m_node, so it is destroyed after the node that refers to it.
    test::UpnpRecord m_record;
    std::unique_ptr<PortsNode> m_node = std::make_unique<PortsNode>(&m_client, m_record, false);
};

std::vector<std::string> Texts(const std::vector<CNetworkLocation>& locations) {
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : locations) {
        texts.push_back(location.text);
    }
    return texts;
}

// The system lists the adapters in an order of its own.
std::multiset<std::string> TextSet(const std::vector<CNetworkLocation>& locations) {
    const std::vector<std::string> texts = Texts(locations);
    return {texts.begin(), texts.end()};
}

// Text and address must name the same external endpoint, here port 40124. The local address is
// what the record lists once the binding is unmapped.
CPortBinding Binding(const std::string& external, const std::string& localAddress) {
    CPortBinding binding;
    binding.location.text = external + ":40124";
    binding.location.address.sin_family = AF_INET;
    binding.location.address.sin_port = htons(40124);
    binding.location.address.sin_addr = Ipv4(external.c_str());
    binding.location.rank = 20;
    binding.localAddress = localAddress;
    return binding;
}

bool UpLoopback() {
    // The loopback adapter of a new network namespace is down until it is brought up.
    return test::Ip({"link", "set", "lo", "up"});
}

bool UpTunnelOnly() {
    return UpLoopback() && test::Ip({"tuntap", "add", "dev", "t0", "mode", "tun"}) &&
           test::Ip({"addr", "add", "10.20.3.1/24", "dev", "t0"}) && test::Ip({"link", "set", "t0", "up"});
}

// The ASSERT returns from the lambda, so the body is not run without a loopback adapter.
bool UpTwoEthernetAdapters(const std::function<void()>& body) {
    return test::RunWithTwoAdapters([&] {
        ASSERT_TRUE(UpLoopback());
        body();
    });
}

// Real adapters made in a private network namespace. No wireless adapter can be made there; the next test has
// one scripted.
TEST_F(ClientNodePortsTest, TheRankFollowsTheBestAdapterAndWithoutAnyThePipesAddressStands) {
    struct Case {
        const char* name;
        std::function<bool(const std::function<void()>&)> run;
        int rank;
        // Empty: the link's own UDP address is the only location.
        std::vector<std::string> addresses;
    };
    // Two Ethernet adapters with two addresses each give four locations. A tunnel and no adapter
    // both give rank 20, so only their locations tell these two cases apart.
    const std::vector<Case> cases = {
        {"two Ethernet adapters", UpTwoEthernetAdapters, 100, {"10.20.0.1", "10.20.1.1", "10.20.0.5", "10.20.1.5"}},
        {"a tunnel only", [](const auto& body) { return test::RunInNamespace(UpTunnelOnly, body); }, 20, {"10.20.3.1"}},
        {"no adapter", [](const auto& body) { return test::RunInNamespace(UpLoopback, body); }, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring line = L"Set connection rank to " + std::to_wstring(c.rank);
        // The log grows over all cases, and the last two log the same line with rank 20. Counting
        // from here expects one new line per case instead of a total.
        const std::size_t logged = Logged(line);
        const bool ran = c.run([&] {
            StartNode();
            m_node->SetConnectionRank();
            const std::vector<CNetworkLocation> own = OwnLocations();
            EXPECT_EQ(std::get<0>(m_client.LastArgs<int>("SetConnectionRank")), c.rank);
            EXPECT_EQ(Logged(line), logged + 1);
            if (c.addresses.empty()) {
                // A failure returns from the lambda before StopNode; the fixture's destructor then
                // stops the node.
                ASSERT_EQ(own.size(), 1u);
                EXPECT_EQ(own[0].address.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
                EXPECT_EQ(ntohs(own[0].address.sin_port), m_node->GetDispatcher()->GetUdpPort());
            } else {
                std::multiset<std::string> expected;
                for (const std::string& address : c.addresses) {
                    expected.insert(address + ":" + Port());
                }
                EXPECT_EQ(TextSet(own), expected);
            }
            StopNode();
        });
        if (!ran) {
            GTEST_SKIP() << "no private network namespace with virtual adapters can be made here";
        }
    }
}

TEST_F(ClientNodePortsTest, AWirelessAdapterWithoutEthernetGivesRank80) {
    plat::ScopedNetInterfaces net;
    plat::NetInterface wireless;
    wireless.name = "wlan0";
    wireless.hardwareType = ARPHRD_ETHER;
    wireless.wireless = true;
    wireless.ipv4Addresses = {Ipv4("192.168.1.20")};
    plat::NetInterface tunnel;
    tunnel.name = "tun0";
    tunnel.hardwareType = ARPHRD_NONE;
    tunnel.ipv4Addresses = {Ipv4("10.8.0.2")};
    net.SetInterfaces({tunnel, wireless});
    StartNode();
    m_node->SetConnectionRank();
    // The wireless adapter's 80 beats the tunnel, which alone gives 20, although the tunnel is
    // listed first. The locations still include both adapters, in the scripted order.
    EXPECT_EQ(std::get<0>(m_client.LastArgs<int>("SetConnectionRank")), 80);
    EXPECT_EQ(Texts(OwnLocations()), (std::vector<std::string>{"10.8.0.2:" + Port(), "192.168.1.20:" + Port()}));
}

// One adapter behind a router that the scripted client maps, one without a gateway.
class NodeMappingTest : public ClientNodePortsTest {
protected:
    NodeMappingTest() {
        plat::NetInterface lan;
        lan.name = "eth0";
        lan.hardwareType = ARPHRD_ETHER;
        lan.ipv4Addresses = {Ipv4("10.20.0.1")};
        lan.gateway = Ipv4("10.20.0.2");
        // Copied from the first adapter, so the two differ only in name, address and gateway.
        plat::NetInterface isolated = lan;
        isolated.name = "eth1";
        isolated.ipv4Addresses = {Ipv4("10.20.1.1")};
        isolated.gateway = Ipv4("0.0.0.0");
        m_net.SetInterfaces({lan, isolated});
    }

    // Waits for the client's end, after which the record shows what a worker did.
    bool ClientGone() {
        return m_record.WaitUntil([&] { return m_record.clientGone; });
    }

    plat::ScopedNetInterfaces m_net;
};

TEST_F(NodeMappingTest, TheRoutersBindingsJoinTheOwnLocationsAndTheStopUnmapsThem) {
    StartNode();
    m_node->SetConnectionRank();
    m_node->StartPortMapping();
    // The mapping is done by a worker, so its result has to be polled for.
    ASSERT_TRUE(test::Eventually([&] { return ExternalAddressChanges() == 1; }));
    EXPECT_EQ(Logged(L"Set up 1 UPnP binding(s)"), 1u);
    {
        // The lock ends with this block because the stop below adds the unmapping to the same
        // record.
        const std::lock_guard lock(m_record.mutex);
        EXPECT_EQ(m_record.mapped, (std::vector<std::string>{"10.20.0.1 10.20.0.2", "10.20.1.1 0.0.0.0"}));
    }
    // The adapters' locations carry no rank of their own: their 0 sorts before the binding's 20.
    EXPECT_EQ(Texts(OwnLocations()),
              (std::vector<std::string>{"10.20.0.1:" + Port(), "10.20.1.1:" + Port(), "5.6.7.8:" + Port(1)}));
    EXPECT_EQ(OwnLocations().back().rank, 20);

    StopNode();
    EXPECT_TRUE(OwnLocations().empty());
    ASSERT_TRUE(ClientGone());
    const std::lock_guard lock(m_record.mutex);
    // The second adapter had no binding, so there is nothing to unmap for it.
    EXPECT_EQ(m_record.unmapped, std::vector<std::string>{"10.20.0.1"});
}

TEST_F(NodeMappingTest, SettingsThatDisableUpnpStartNoMapping) {
    m_settings->SetDisableUPnP(true);
    StartNode();
    m_node->StartPortMapping();
    StopNode();
    // A worker would have held the client until its mapping was done.
    ASSERT_TRUE(ClientGone());
    const std::lock_guard lock(m_record.mutex);
    EXPECT_TRUE(m_record.mapped.empty());
}

TEST_F(NodeMappingTest, OwnLocationsSetAnewUnmapTheBindingsThatLeftTheList) {
    StartNode();
    const CPortBinding kept = Binding("5.6.7.8", "10.20.0.1");
    const CPortBinding left = Binding("5.6.7.9", "10.20.1.1");
    m_node->SetPortMappings({kept, left});
    CNetworkLocation lan;
    lan.text = "10.20.0.1:" + Port();
    lan.rank = 100;

    EXPECT_TRUE(m_node->SetOwnLocations({lan, kept.location}));
    // Sorted by rank, not by the order given: the binding's 20 comes before the adapter's 100.
    EXPECT_EQ(Texts(OwnLocations()), (std::vector<std::string>{kept.location.text, lan.text}));
    EXPECT_TRUE(m_node->SetOwnLocations({kept.location}));
    {
        const std::lock_guard lock(m_record.mutex);
        // The first call dropped the binding of 10.20.1.1. The second drops only the adapter's
        // location, which is no binding, so no unmapping is added.
        EXPECT_EQ(m_record.unmapped, std::vector<std::string>{"10.20.1.1"});
    }
    StopNode();
    const std::lock_guard lock(m_record.mutex);
    EXPECT_EQ(m_record.unmapped, (std::vector<std::string>{"10.20.1.1", "10.20.0.1"}));
}

// The node stops and goes away while its worker still asks the router: the worker finishes, reports nothing and
// touches nothing of the node.
TEST_F(NodeMappingTest, AStopDuringDiscoveryTouchesNothingFreed) {
    // Replaces the fixture's node, not yet started, with one whose client holds its request.
    m_node = std::make_unique<PortsNode>(&m_client, m_record, true);
    StartNode();
    m_node->StartPortMapping();
    // Once the request is recorded, the worker is inside the client, so the stop falls in the
    // middle of discovery.
    ASSERT_TRUE(m_record.WaitUntil([&] { return !m_record.mapped.empty(); }));
    StopNode();
    // The node must be gone before the release: the worker then resumes with no node left to
    // report to.
    m_node.reset();
    m_record.Release();
    ASSERT_TRUE(ClientGone());
    EXPECT_EQ(ExternalAddressChanges(), 0u);
    EXPECT_EQ(Logged(L"UPnP"), 0u);
}

}  // namespace
