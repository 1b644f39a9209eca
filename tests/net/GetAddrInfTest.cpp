/*
 * Checks GetAddrInf, which turns a host with an optional port, plus a default port, into an IPv4
 * socket address. The fixture fills the address with garbage before each call and records the log,
 * so the tests see both what was written and what was reported. Where the outcome depends on name
 * lookup, a scoped resolver supplies the answers and must be in place before the call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/CLogger.h"
#include "net/GetAddrInf.h"
#include "platform/net/AddressResolution.h"
#include "platform/net/Winsock.h"
#include "tests/net/AddressTestSupport.h"
#include "tests/support/LogSink.h"

namespace {

using test::DottedOf;
using test::PortOf;

class GetAddrInfTest : public ::testing::Test {
protected:
    GetAddrInfTest() : m_sink(std::make_shared<test::LogSink>()) { m_logger.AddDevice(m_sink); }

    // Resolves into an address that starts out filled with garbage, to show that it is cleared.
    bool Resolve(const std::string& text, const std::string& defaultPort) {
        std::memset(&m_address, 0xAB, sizeof m_address);
        return GetAddrInf(&m_logger, m_address, text, defaultPort);
    }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink;
    sockaddr_in m_address{};
};

TEST_F(GetAddrInfTest, PortFromTheTextOrTheDefault) {
    struct Case {
        const char* text;
        const char* defaultPort;
        unsigned port;
    };
    // A port in the text counts when its leading digits give 1 to 65535; otherwise the default
    // applies, and an empty default gives 0. So "8080x" gives 8080 and "00080" gives 80, while
    // 65536, 0 and a signed number fall back to the default.
    const Case cases[] = {
        {"127.0.0.1:8080", "80", 8080},
        {"localhost", "443", 443},
        {"127.0.0.1", "", 0},
        {"127.0.0.1:1", "80", 1},
        {"127.0.0.1:65534", "80", 65534},
        // The highest port is a port like any other.
        {"127.0.0.1:65535", "80", 65535},
        {"127.0.0.1:65536", "80", 80},
        {"127.0.0.1:0", "80", 80},
        {"127.0.0.1:00080", "443", 80},
        {"127.0.0.1:", "80", 80},
        {"127.0.0.1:-1", "80", 80},
        {"127.0.0.1:+1", "80", 80},
        {"127.0.0.1:99999999999999999999", "80", 80},
        {"127.0.0.1:8080x", "80", 8080},
        {"127.0.0.1:8080 20", "", 8080},
        {"127.0.0.1:0", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + '" + c.defaultPort + "'");
        ASSERT_TRUE(Resolve(c.text, c.defaultPort));
        EXPECT_EQ(m_address.sin_family, AF_INET);
        EXPECT_EQ(DottedOf(m_address), "127.0.0.1");
        EXPECT_EQ(PortOf(m_address), c.port);
        // The padding must be zero too; without clearing, it would still hold the 0xAB filling.
        EXPECT_EQ(std::memcmp(m_address.sin_zero, "\0\0\0\0\0\0\0\0", 8), 0);
    }
    // Falling back to the default port is not an error and leaves no line in the log.
    EXPECT_EQ(m_sink->Entries().size(), 0u);
}

TEST_F(GetAddrInfTest, MissingHostFailsWithTheParseLine) {
    EXPECT_FALSE(Resolve(":8080", "443"));
    const sockaddr_in cleared{};
    // After a failure the whole address is zero, so neither the garbage nor the port from the text
    // is left in it.
    EXPECT_EQ(std::memcmp(&m_address, &cleared, sizeof m_address), 0);
    ASSERT_EQ(m_sink->Entries().size(), 1u);
    EXPECT_EQ(m_sink->Entries()[0].level, 2);
    EXPECT_EQ(m_sink->Count(L"GetAddrInf: Failed to parse ':8080'+'443'\r\n"), 1u);
}

TEST_F(GetAddrInfTest, ResolverErrorIsLoggedAndRemainsTheSocketError) {
    // Nothing is added to this resolver, so the lookup of the name fails.
    plat::ScopedAddressResolver resolver;
    EXPECT_FALSE(Resolve("nowhere:80", "443"));
    // The code must still be the resolver's after the failure has been logged, since callers can
    // read it from there.
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAHOST_NOT_FOUND);
    ASSERT_EQ(m_sink->Entries().size(), 1u);
    EXPECT_EQ(m_sink->Entries()[0].level, 2);
    EXPECT_EQ(m_sink->Count(L"GetAddrInf: Error 11001 (+11001) returned; params 'nowhere:80'+'443'\r\n"), 1u);
}

TEST_F(GetAddrInfTest, HostWithOnlyIpv6AddressesFails) {
    plat::ScopedAddressResolver resolver;
    // The lookup itself succeeds here, but a sockaddr_in cannot hold an IPv6 address. The log line
    // therefore differs from that of a resolver error.
    resolver.Add("six", "2001:db8::7");
    EXPECT_FALSE(Resolve("six:80", ""));
    EXPECT_EQ(m_sink->Count(L"GetAddrInf: Can't get addr info for 'six:80'+'', please help\r\n"), 1u);
}

TEST_F(GetAddrInfTest, TakesTheFirstIpv4Answer) {
    plat::ScopedAddressResolver resolver;
    resolver.Add("mixed", "2001:db8::7");
    resolver.Add("mixed", "192.0.2.10");
    resolver.Add("mixed", "192.0.2.11");
    ASSERT_TRUE(Resolve("mixed:9000", "1"));
    EXPECT_EQ(DottedOf(m_address), "192.0.2.10");
    EXPECT_EQ(PortOf(m_address), 9000u);
    using Request = std::pair<std::string, std::string>;
    // One lookup is made, with the port from the text; the default "1" does not reach the
    // resolver.
    EXPECT_EQ(resolver.Requests(), std::vector<Request>{Request("mixed", "9000")});
}

TEST(GetAddrInf, WithoutALogFailsQuietly) {
    sockaddr_in address{};
    plat::ScopedAddressResolver resolver;
    // The first call fails on the missing host and the second in the resolver, so both ways of
    // reporting a failure meet the null log.
    EXPECT_FALSE(GetAddrInf(nullptr, address, ":1", "2"));
    EXPECT_FALSE(GetAddrInf(nullptr, address, "nowhere", "2"));
}

}  // namespace
