/*
 * Calls MapPort and UnmapPort on a CMiniUpnpClient and checks both the UpnpMapping that comes back
 * and the requests the gateway recorded. The fixture owns the gateway and a discovery counter, and
 * its tests take their clients from MakeClient, whose callback feeds that counter. A mapping that
 * could not be had shows as port 0. Changes() is compared as a whole ordered list, so a surplus or
 * misplaced add or delete fails a test as well.
 */
#include <gtest/gtest.h>

#include <miniupnpc/upnpdev.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "net/CMiniUpnpClient.h"
#include "tests/net/ScriptedGateway.h"

// Port mapping against a scripted gateway on loopback. Discovery is handed the gateway's description address, so
// these tests need no multicast; the real discovery runs in network namespaces, against the same gateway
// (MiniUpnpDiscoveryTest.cpp) and against miniupnpd.

namespace {

using test::ScriptedGateway;

constexpr std::uint16_t kPort = 40123;
constexpr const char* kLocal = "127.0.0.1";
constexpr const char* kGateway = "127.0.0.1";

class MiniUpnpClientTest : public testing::Test {
protected:
    // A client whose discovery finds the scripted gateway and counts how often it ran.
    CMiniUpnpClient MakeClient() {
        // The callback captures the fixture, so no client may outlive it; the tests hold theirs as
        // locals, which end with the test body.
        return CMiniUpnpClient([this] {
            ++m_discoveries;
            return test::MakeDeviceList({m_gateway.DescriptionUrl()});
        });
    }

    ScriptedGateway m_gateway;
    std::atomic<int> m_discoveries = 0;
};

TEST_F(MiniUpnpClientTest, MapsThePortReadsItBackAndUnmapsItAtTheEnd) {
    {
        // The client lives in this block only. Its destruction is what sends the DeletePortMapping
        // expected below, so the checks after the block would fail if it were still alive there.
        CMiniUpnpClient client = MakeClient();
        const UpnpMapping mapping = client.MapPort(kPort, kLocal, kGateway);
        EXPECT_EQ(mapping.port, kPort);
        EXPECT_EQ(mapping.externalAddress, "5.6.7.8");

        const auto actions = m_gateway.Actions();
        const auto add = std::find_if(actions.begin(), actions.end(),
                                      [](const auto& action) { return action.name == "AddPortMapping"; });
        ASSERT_NE(add, actions.end());
        EXPECT_EQ(add->arguments.at("NewExternalPort"), "40123");
        EXPECT_EQ(add->arguments.at("NewInternalPort"), "40123");
        EXPECT_EQ(add->arguments.at("NewInternalClient"), kLocal);
        EXPECT_EQ(add->arguments.at("NewProtocol"), "UDP");
        // In version 1 of the UPnP connection service a lease of 0 asks for a mapping without
        // expiry, which then stays until it is deleted.
        EXPECT_EQ(add->arguments.at("NewLeaseDuration"), "0");
        EXPECT_EQ(m_gateway.Changes(), (std::vector<std::string>{"AddPortMapping"}));
    }
    EXPECT_EQ(m_gateway.Changes(), (std::vector<std::string>{"AddPortMapping", "DeletePortMapping"}));
    const auto remove = m_gateway.Actions().back();
    EXPECT_EQ(remove.arguments.at("NewExternalPort"), "40123");
    EXPECT_EQ(remove.arguments.at("NewProtocol"), "UDP");
}

TEST_F(MiniUpnpClientTest, ARepeatedMappingIsAnsweredFromTheMap) {
    CMiniUpnpClient client = MakeClient();
    const UpnpMapping first = client.MapPort(kPort, kLocal, kGateway);
    // Counts all recorded actions, not just changes, so that a second call that merely queried the
    // gateway would be noticed too.
    const std::size_t actions = m_gateway.Actions().size();
    const UpnpMapping second = client.MapPort(kPort, kLocal, kGateway);
    EXPECT_EQ(second.port, first.port);
    EXPECT_EQ(second.externalAddress, first.externalAddress);
    EXPECT_EQ(m_discoveries, 1);
    EXPECT_EQ(m_gateway.Actions().size(), actions);
}

TEST_F(MiniUpnpClientTest, AnotherPortReplacesTheMapping) {
    CMiniUpnpClient client = MakeClient();
    client.MapPort(kPort, kLocal, kGateway);
    EXPECT_EQ(client.MapPort(kPort + 1, kLocal, kGateway).port, kPort + 1);
    // The order counts: the mapping for 40123 is deleted before the one for 40124 is added, as the
    // client holds one mapping per local address.
    EXPECT_EQ(m_gateway.Changes(), (std::vector<std::string>{"AddPortMapping", "DeletePortMapping", "AddPortMapping"}));
    const auto actions = m_gateway.Actions();
    const auto remove = std::find_if(actions.begin(), actions.end(),
                                     [](const auto& action) { return action.name == "DeletePortMapping"; });
    ASSERT_NE(remove, actions.end());
    EXPECT_EQ(remove->arguments.at("NewExternalPort"), "40123");
}

TEST_F(MiniUpnpClientTest, TwoAddressesBehindOneRouterKeepMappingsOfTheirOwn) {
    CMiniUpnpClient client = MakeClient();
    EXPECT_EQ(client.MapPort(kPort, "127.0.0.1", kGateway).port, kPort);
    EXPECT_EQ(client.MapPort(kPort, "127.0.0.2", kGateway).port, kPort);
    EXPECT_EQ(m_discoveries, 2);
    client.UnmapPort("127.0.0.2");
    // Nothing is held for this address by now: the repeat changes nothing, and the list below ends
    // with a single delete.
    client.UnmapPort("127.0.0.2");
    EXPECT_EQ(m_gateway.Changes(), (std::vector<std::string>{"AddPortMapping", "AddPortMapping", "DeletePortMapping"}));
    // The first address's mapping is still held.
    EXPECT_EQ(client.MapPort(kPort, "127.0.0.1", kGateway).port, kPort);
    EXPECT_EQ(m_discoveries, 2);
}

TEST_F(MiniUpnpClientTest, UnusableArgumentsAskNobody) {
    struct Case {
        std::uint16_t port;
        const char* local;
        const char* gateway;
    };
    const Case cases[] = {
        {0, kLocal, kGateway}, {kPort, "", kGateway},      {kPort, "0.0.0.0", kGateway},
        {kPort, kLocal, ""},   {kPort, kLocal, "0.0.0.0"},
    };
    CMiniUpnpClient client = MakeClient();
    for (const Case& c : cases) {
        const UpnpMapping mapping = client.MapPort(c.port, c.local, c.gateway);
        EXPECT_EQ(mapping.port, 0) << c.port << " " << c.local << " " << c.gateway;
        EXPECT_TRUE(mapping.externalAddress.empty());
    }
    // Zero searches show that the arguments are rejected before discovery starts, not by a mapping
    // that fails later.
    EXPECT_EQ(m_discoveries, 0);
}

TEST(MiniUpnpClient, NoDeviceGivesTheEmptyResult) {
    // The cast gives the lambda the return type UPNPDev*; a bare nullptr would make it
    // std::nullptr_t. A null list is also what miniupnpc's own search returns when it finds
    // nothing.
    CMiniUpnpClient client([] { return static_cast<UPNPDev*>(nullptr); });
    EXPECT_EQ(client.MapPort(kPort, kLocal, kGateway).port, 0);
}

// Only the adapter's own router is asked: the host of the description address must be the gateway itself, not
// a text that merely contains it.
TEST_F(MiniUpnpClientTest, ADeviceOfAnotherGatewayIsNotAsked) {
    CMiniUpnpClient client = MakeClient();
    for (const char* gateway : {"27.0.0.1", "127.0.0", "7.0.0.1", "10.0.0.1"}) {
        EXPECT_EQ(client.MapPort(kPort, kLocal, gateway).port, 0) << gateway;
    }
    EXPECT_TRUE(m_gateway.Changes().empty());
}

TEST_F(MiniUpnpClientTest, RefusedOrForeignMappingsGiveTheEmptyResult) {
    struct Case {
        const char* name;
        void (*change)(ScriptedGateway::Script&);
    };
    // Whole strings moved in: GCC 12's optimiser sees a false overlap when short literals are assigned here.
    const Case cases[] = {
        {"refused", [](auto& script) { script.addPortMappingError = 718; }},
        {"another internal client", [](auto& script) { script.reportedClient = std::string("127.0.0.9"); }},
        {"a blank internal client", [](auto& script) { script.reportedClient = std::string(" "); }},
        {"an external name", [](auto& script) { script.externalAddress = std::string("router.example"); }},
        {"an empty external address", [](auto& script) { script.externalAddress = std::string(); }},
        {"a port that is no number", [](auto& script) { script.reportedPort = std::string("4x123"); }},
        {"port 0", [](auto& script) { script.reportedPort = std::string("0"); }},
    };
    for (const Case& c : cases) {
        ScriptedGateway::Script script;
        c.change(script);
        m_gateway.SetScript(script);
        CMiniUpnpClient client = MakeClient();
        const UpnpMapping mapping = client.MapPort(kPort, kLocal, kGateway);
        // The first case fails the add itself, the others fail in what the gateway reports. 4x123
        // must be rejected whole: a parser that stops at the first non-digit would read port 4.
        EXPECT_EQ(mapping.port, 0) << c.name;
        EXPECT_TRUE(mapping.externalAddress.empty()) << c.name;
    }
}

TEST_F(MiniUpnpClientTest, TheReportedPortIsTheResult) {
    ScriptedGateway::Script script;
    // The gateway reports 40200 although 40123 was asked for, so callers must go on with the port
    // in the result.
    script.reportedPort = "40200";
    m_gateway.SetScript(script);
    CMiniUpnpClient client = MakeClient();
    EXPECT_EQ(client.MapPort(kPort, kLocal, kGateway).port, 40200);
}

}  // namespace
