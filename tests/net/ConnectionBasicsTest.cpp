/*
 * Checks three small parts of the connection layer: the names of the result codes, the comparison
 * of network locations, and an attributes object that has the interface of a connection but
 * carries nothing except an identity. The tests are independent of one another, and none of them
 * exchanges data with a peer.
 */
#include <gtest/gtest.h>

#include "net/CConnectionAttributes.h"
#include "net/CConnectionSettings.h"
#include "net/CTcpConnectionWin32.h"
#include "tests/net/ConnectionTestSupport.h"

namespace {

using R = ConnectionResult;

TEST(ConnectionResultTest, EveryCodeHasItsName) {
    // The position in the array is the numeric code, so this list and the enumeration have to
    // change together.
    const wchar_t* names[] = {
        L"Success",           L"InProgress",      L"UnknownServerError",         L"NetworkError",
        L"ConnectionError",   L"ServerError",     L"ProxyUnavailable",           L"ProxyAuthError",
        L"ConnectionAborted", L"ConnectionReset", L"ConnectionGracefullyClosed", L"ConnectionTimedOut",
        L"TlsError"};
    for (int code = 0; code <= 12; ++code) {
        EXPECT_STREQ(net::ConnectionResultName(static_cast<R>(code)), names[code]) << code;
    }
    // Codes on either side of 0 to 12 give an empty string and not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(net::ConnectionResultName(static_cast<R>(13)), L"");
    EXPECT_STREQ(net::ConnectionResultName(static_cast<R>(-1)), L"");
}

TEST(ConnectionSettingsTest, LocationsAreTheSameByAddressPortAndProtocol) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x0A000001);
    address.sin_port = htons(28225);
    const CNetworkLocation base = test::LocationOf(address);

    // Text, rank and the relayed flag all differ here, and the comparison has to ignore them.
    CNetworkLocation otherText = base;
    otherText.text = "sn1.talvik.test:28225";
    otherText.rank = 12;
    otherText.relayed = true;
    EXPECT_TRUE(CConnectionSettings::Equals(base, otherText));

    // Each copy changes just one of the compared parts, so every part is shown to matter by
    // itself.
    CNetworkLocation otherHost = base;
    otherHost.address.sin_addr.s_addr = htonl(0x0A000002);
    CNetworkLocation otherPort = base;
    otherPort.address.sin_port = htons(28226);
    CNetworkLocation otherProtocol = base;
    otherProtocol.tcp = false;
    for (const auto* other : {&otherHost, &otherPort, &otherProtocol}) {
        EXPECT_FALSE(CConnectionSettings::Equals(base, *other));
    }
}

// A connection with an identity, as the replies of the supernode link have.
class NamedConnection : public CTcpConnectionWin32 {
public:
    NamedConnection() : CTcpConnectionWin32(nullptr, false) {}
    std::string GetName() override { return "5f0c2d1e9a8b4c7d6e5f4a3b2c1d0e9f"; }
};

TEST(ConnectionAttributesTest, KeepsTheIdentityAndNeitherSendsNorReads) {
    NamedConnection source;
    CConnectionAttributes attributes(source);
    EXPECT_EQ(attributes.GetName(), "5f0c2d1e9a8b4c7d6e5f4a3b2c1d0e9f");
    // The identity is fixed at construction, and a later SetName has no effect.
    attributes.SetName("changed");
    EXPECT_EQ(attributes.GetName(), "5f0c2d1e9a8b4c7d6e5f4a3b2c1d0e9f");

    // Replies given to it are released, not kept.
    const SharedBytes reply = test::SharedBytesOf("{\"status\":\"success\"}");
    EXPECT_EQ(attributes.SendShared(reply, reply->size(), false, true), R::Success);
    EXPECT_EQ(attributes.Send(reply, 0, reply->size(), true, false), R::Success);
    // The local variable is the sole owner again, so neither call kept a reference.
    EXPECT_EQ(reply.use_count(), 1);

    SharedBytes buffer = test::SharedBytesOf("stale");
    std::size_t size = buffer->size();
    // Success comes with a size of zero, so a caller has to look at the size to learn that nothing
    // was read.
    EXPECT_EQ(attributes.Read(buffer, size, true), R::Success);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(attributes.Connect(nullptr), R::Success);
    EXPECT_FALSE(attributes.IsConnected());
    EXPECT_FALSE(attributes.HasSocket());
    EXPECT_FALSE(attributes.IsTcp());
    EXPECT_FALSE(attributes.CheckReadReady());
    EXPECT_EQ(attributes.GetSocket(), plat::INVALID_SOCKET);
    EXPECT_EQ(attributes.GetTlsSession(), nullptr);
    EXPECT_EQ(attributes.NewRequestId(), "");
}

}  // namespace
