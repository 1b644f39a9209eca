#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "net/CMiniUpnpClient.h"
#include "tests/net/MiniUpnpdGateway.h"
#include "tests/net/NetworkNamespace.h"

// Port mapping against the real peer: miniupnpd as the router of a private network, found by SSDP multicast.

namespace {

using test::MiniUpnpdGateway;
using testing::HasSubstr;
using testing::Not;

constexpr std::uint16_t kMiniUpnpdPort = 40123;
// How miniupnpd's forwarding of the port to the client shows in the router's rules.
const std::string kForward =
    std::string("dnat ip to ") + MiniUpnpdGateway::kClient + ":" + std::to_string(kMiniUpnpdPort);

// Runs in the client's private namespace; `skip` says why the router cannot be had, else stays empty.
void MapAndUnmapOnTheRouter(std::string& skip) {
    const MiniUpnpdGateway gateway;
    skip = gateway.Failure();
    if (!skip.empty()) {
        return;
    }
    CMiniUpnpClient client;
    const UpnpMapping mapping = client.MapPort(kMiniUpnpdPort, MiniUpnpdGateway::kClient, MiniUpnpdGateway::kInside);
    EXPECT_EQ(mapping.port, kMiniUpnpdPort);
    EXPECT_EQ(mapping.externalAddress, MiniUpnpdGateway::kOutside);
    EXPECT_THAT(gateway.Ruleset(), HasSubstr(kForward));

    client.UnmapPort(MiniUpnpdGateway::kClient);
    const std::string after = gateway.Ruleset();
    EXPECT_THAT(after, HasSubstr("chain prerouting_miniupnpd"));
    EXPECT_THAT(after, Not(HasSubstr(kForward)));
}

TEST(MiniUpnpd, AMappingIsMadeAndRemovedOnTheRouter) {
    std::string skip = "no private network namespace can be made here";
    test::RunInNamespace([] { return true; }, [&] { MapAndUnmapOnTheRouter(skip); });
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
}

}  // namespace
