/*
 * Checks plat::GetAddrInfo first with numeric addresses, then with a scripted resolver that
 * answers from its own table. The tests reuse one result vector across calls, so they also show
 * that each call replaces what the previous one left.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/net/AddressResolution.h"
#include "platform/net/Winsock.h"

namespace {

const plat::AddressHints kIpv4Tcp{AF_INET, SOCK_STREAM, IPPROTO_TCP};

// Valid only for a result whose family is AF_INET, as the address is reinterpreted without a
// check.
const sockaddr_in& AsIpv4(const plat::ResolvedAddress& result) {
    return *reinterpret_cast<const sockaddr_in*>(&result.address);
}

TEST(AddressResolution, DottedAddressWithAndWithoutService) {
    std::vector<plat::ResolvedAddress> results;
    ASSERT_EQ(plat::GetAddrInfo("192.0.2.1", "8080", kIpv4Tcp, results), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].family, AF_INET);
    EXPECT_EQ(ntohs(AsIpv4(results[0]).sin_port), 8080);
    EXPECT_EQ(ntohl(AsIpv4(results[0]).sin_addr.s_addr), 0xC0000201u);

    ASSERT_EQ(plat::GetAddrInfo("192.0.2.1", "", kIpv4Tcp, results), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(AsIpv4(results[0]).sin_port, 0);
}

TEST(AddressResolution, FailuresGiveWinsockCodesAlsoAsTheSocketError) {
    std::vector<plat::ResolvedAddress> results;
    // An IPv6 address cannot answer a question for IPv4.
    const int error = plat::GetAddrInfo("::1", "80", kIpv4Tcp, results);
    EXPECT_EQ(error, plat::WSANO_DATA);
    EXPECT_EQ(plat::WSAGetLastError(), error);
    EXPECT_TRUE(results.empty());

    EXPECT_EQ(plat::GetAddrInfo("192.0.2.1", "no-such-service-name", kIpv4Tcp, results), plat::WSATYPE_NOT_FOUND);
    EXPECT_EQ(plat::GetAddrInfo("192.0.2.1", "80", kIpv4Tcp, results), 0);
    // The failed lookup before left an error code; a successful one resets it to 0.
    EXPECT_EQ(plat::WSAGetLastError(), 0);
}

TEST(AddressResolution, ScriptedResolverAnswersFromItsTableAndRecords) {
    plat::ScopedAddressResolver resolver;
    resolver.Add("both", "2001:db8::1");
    resolver.Add("both", "198.51.100.9");
    std::vector<plat::ResolvedAddress> results;

    ASSERT_EQ(plat::GetAddrInfo("both", "443", kIpv4Tcp, results), 0);
    ASSERT_EQ(results.size(), 2u);
    // Table entries come back in the order added, and the IPv6 one is kept despite the IPv4 hint.
    EXPECT_EQ(results[0].family, AF_INET6);
    EXPECT_EQ(results[1].family, AF_INET);
    EXPECT_EQ(ntohs(AsIpv4(results[1]).sin_port), 443);

    EXPECT_EQ(plat::GetAddrInfo("localhost", "1", kIpv4Tcp, results), plat::WSAHOST_NOT_FOUND);
    // The vector held two results before this call, so a failure empties it.
    EXPECT_TRUE(results.empty());
    using Request = std::pair<std::string, std::string>;
    // Failed lookups are recorded too.
    EXPECT_EQ(resolver.Requests(), (std::vector<Request>{{"both", "443"}, {"localhost", "1"}}));
}

}  // namespace
