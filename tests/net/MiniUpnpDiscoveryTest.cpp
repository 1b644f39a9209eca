#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/CMiniUpnpClient.h"
#include "tests/net/NetworkNamespace.h"
#include "tests/net/ScriptedGateway.h"

// Port mapping through the client's own discovery: the scripted gateway answers SSDP searches on the loopback of a
// private network namespace, where miniupnpc multicasts them. Each discovery waits out miniupnpc's two seconds of
// silence after the last answer.

namespace {

using test::ScriptedGateway;

constexpr std::uint16_t kMiniUpnpDiscoveryPort = 40123;
constexpr const char* kMiniUpnpDiscoveryLocal = "127.0.0.1";
constexpr const char* kMiniUpnpDiscoveryGateway = "127.0.0.1";
constexpr const char* kDeviceType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
constexpr const char* kSkip = "no private network namespace with multicast on its loopback can be made here";

// Runs `body` beside a scripted gateway that answers discovery; false, without running it, when none can be had.
bool WithDiscoverableGateway(const std::function<void(ScriptedGateway&)>& body) {
    bool answering = false;
    const bool ran = test::RunWithMulticastLoopback([&] {
        ScriptedGateway gateway;
        answering = gateway.AnswerDiscovery();
        if (answering) {
            body(gateway);
        }
    });
    return ran && answering;
}

TEST(MiniUpnpDiscovery, TheGatewayFoundBySearchingMapsThePortAndUnmapsItAtTheEnd) {
    const bool ran = WithDiscoverableGateway([](ScriptedGateway& gateway) {
        {
            CMiniUpnpClient client;
            const UpnpMapping mapping =
                client.MapPort(kMiniUpnpDiscoveryPort, kMiniUpnpDiscoveryLocal, kMiniUpnpDiscoveryGateway);
            EXPECT_EQ(mapping.port, kMiniUpnpDiscoveryPort);
            EXPECT_EQ(mapping.externalAddress, "5.6.7.8");
            EXPECT_EQ(gateway.Changes(), (std::vector<std::string>{"AddPortMapping"}));
        }
        EXPECT_EQ(gateway.Changes(), (std::vector<std::string>{"AddPortMapping", "DeletePortMapping"}));
        EXPECT_EQ(gateway.Searches(), (std::vector<std::string>{kDeviceType}));
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

// Every device of the network answers a search: the client takes only the one its adapter's gateway describes.
TEST(MiniUpnpDiscovery, AFoundDeviceThatIsNotTheGatewayIsNotAsked) {
    const bool ran = WithDiscoverableGateway([](ScriptedGateway& gateway) {
        CMiniUpnpClient client;
        EXPECT_EQ(client.MapPort(kMiniUpnpDiscoveryPort, kMiniUpnpDiscoveryLocal, "127.0.0.10").port, 0);
        EXPECT_TRUE(gateway.Changes().empty());
        EXPECT_EQ(gateway.Searches(), (std::vector<std::string>{kDeviceType}));

        EXPECT_EQ(client.MapPort(kMiniUpnpDiscoveryPort, kMiniUpnpDiscoveryLocal, kMiniUpnpDiscoveryGateway).port,
                  kMiniUpnpDiscoveryPort);
        EXPECT_EQ(gateway.Changes(), (std::vector<std::string>{"AddPortMapping"}));
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

}  // namespace
