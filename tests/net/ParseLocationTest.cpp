/*
 * Checks how a location text, an optional TCP or UDP prefix, a host with an optional port and an
 * optional rank, becomes a CNetworkLocation. A scripted resolver stands in for real name lookups
 * and records the host and port text it was asked for, so the splitting can be checked apart from
 * the resulting address. Other tests run FormatAddress and ParseLocation against each other in
 * both directions, and pin down when a location counts as usable.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/CLogger.h"
#include "foundation/NetworkAddressText.h"
#include "net/CNetworkLocation.h"
#include "net/ParseLocation.h"
#include "platform/net/AddressResolution.h"
#include "tests/net/AddressTestSupport.h"
#include "tests/support/LogSink.h"

namespace {

using test::DottedOf;
using test::PortOf;

using Request = std::pair<std::string, std::string>;

TEST(ParseLocation, PrefixesRanksAndPorts) {
    struct Case {
        const char* text;
        bool result;
        bool tcp;
        const char* locationText;
        int rank;
        // What the resolver was asked: host and port text.
        Request request;
        unsigned port;
    };
    const Case cases[] = {
        {"TCP 203.0.113.7:443 20", true, true, "203.0.113.7:443 20", 20, {"203.0.113.7", "443"}, 443},
        {"udp 198.51.100.4:5000", true, false, "198.51.100.4:5000", 0, {"198.51.100.4", "5000"}, 5000},
        {"198.51.100.4:5000 55", true, false, "198.51.100.4:5000 55", 0, {"198.51.100.4", "5000"}, 5000},
        {"tcp 198.51.100.4:80", true, true, "198.51.100.4:80", 0, {"198.51.100.4", "80"}, 80},
        {"tCp 198.51.100.4:80 1", true, true, "198.51.100.4:80 1", 1, {"198.51.100.4", "80"}, 80},
        {"UDP 198.51.100.4:80 40", true, false, "198.51.100.4:80 40", 40, {"198.51.100.4", "80"}, 80},
        {"198.51.100.4:80 41", true, false, "198.51.100.4:80 41", 0, {"198.51.100.4", "80"}, 80},
        {"198.51.100.4:80 0", true, false, "198.51.100.4:80 0", 0, {"198.51.100.4", "80"}, 80},
        {"198.51.100.4:80 -3", true, false, "198.51.100.4:80 -3", 0, {"198.51.100.4", "80"}, 80},
        {"198.51.100.4:80 x", true, false, "198.51.100.4:80 x", 0, {"198.51.100.4", "80"}, 80},
        {"198.51.100.4:65535", true, false, "198.51.100.4:65535", 0, {"198.51.100.4", "65535"}, 65535},
        // A port out of range or missing falls back to the empty default: port 0.
        {"198.51.100.4:65536", true, false, "198.51.100.4:65536", 0, {"198.51.100.4", ""}, 0},
        {"198.51.100.4:0 3", true, false, "198.51.100.4:0 3", 3, {"198.51.100.4", ""}, 0},
        {"TCP 198.51.100.4", true, true, "198.51.100.4", 0, {"198.51.100.4", ""}, 0},
        // Exactly "TCP " is no TCP location: the text is taken whole and does not resolve.
        {"TCP ", false, false, "TCP ", 0, {"TCP ", ""}, 0},
        {"TCPX198.51.100.4:80", false, false, "TCPX198.51.100.4:80", 0, {"TCPX198.51.100.4", "80"}, 0},
        {"UDP 198.51.100.4:80", true, false, "198.51.100.4:80", 0, {"198.51.100.4", "80"}, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new resolver for each case keeps the recorded requests to that case alone. It knows
        // just the two addresses added below, so a host such as "TCP " fails.
        plat::ScopedAddressResolver resolver;
        resolver.Add("203.0.113.7", "203.0.113.7");
        resolver.Add("198.51.100.4", "198.51.100.4");
        CNetworkLocation location;
        // A rank that no case expects shows that ParseLocation writes the field even when the text
        // has no rank.
        location.rank = 99;
        EXPECT_EQ(ParseLocation(location, c.text, nullptr), c.result);
        EXPECT_EQ(location.tcp, c.tcp);
        EXPECT_EQ(location.text, c.locationText);
        EXPECT_EQ(location.rank, c.rank);
        EXPECT_EQ(resolver.Requests(), std::vector<Request>{c.request});
        EXPECT_EQ(PortOf(location.address), c.port);
        EXPECT_EQ(location.IsUsable(), c.result && c.port != 0);
    }
}

TEST(ParseLocation, EmptyTextAfterThePrefixFailsToParse) {
    CLogger logger;
    auto sink = std::make_shared<test::LogSink>();
    logger.AddDevice(sink);
    CNetworkLocation location;
    // Unlike a bare "TCP ", a bare "UDP " is recognised and cut off, which leaves an empty host
    // and an empty port for the lookup to refuse.
    EXPECT_FALSE(ParseLocation(location, "UDP ", &logger));
    EXPECT_EQ(location.text, "");
    EXPECT_EQ(sink->Count(L"GetAddrInf: Failed to parse ''+''"), 1u);
}

TEST(ParseLocation, TextFormRoundTrips) {
    for (const bool tcp : {false, true}) {
        for (const int rank : {0, 1, 20, 40}) {
            for (const unsigned port : {1u, 443u, 65535u}) {
                sockaddr_in address{};
                address.sin_family = AF_INET;
                // Port and address are stored in network byte order, as the socket calls expect,
                // so the comparison below needs both conversions.
                address.sin_port = htons(static_cast<std::uint16_t>(port));
                address.sin_addr.s_addr = htonl(0xCB007107);  // 203.0.113.7
                const std::string text = FormatAddress(address, rank, tcp, false);
                SCOPED_TRACE(text);

                CNetworkLocation location;
                ASSERT_TRUE(ParseLocation(location, text, nullptr));
                EXPECT_EQ(location.tcp, tcp);
                EXPECT_EQ(location.rank, rank);
                // The whole structure is compared, its padding included, so ParseLocation must
                // leave the unused bytes zero as the braces above do.
                EXPECT_EQ(std::memcmp(&location.address, &address, sizeof address), 0);
                EXPECT_EQ(FormatAddress(location.address, location.rank, location.tcp, false), text);
                // The short form is the host and port without the rank. When the text holds no
                // space, find gives npos and substr returns all of it, so the comparison works for
                // both shapes.
                EXPECT_EQ(FormatAddress(location.address, 0, false, true),
                          location.text.substr(0, location.text.find(' ')));
            }
        }
    }
}

TEST(NetworkLocation, UsableOnlyWithPortAndAddress) {
    CNetworkLocation location;
    EXPECT_FALSE(location.IsUsable());
    location.address.sin_port = htons(80);
    EXPECT_FALSE(location.IsUsable());
    location.address.sin_addr.s_addr = htonl(0x7F000001);
    EXPECT_TRUE(location.IsUsable());
    location.address.sin_port = 0;
    EXPECT_FALSE(location.IsUsable());
}

}  // namespace
