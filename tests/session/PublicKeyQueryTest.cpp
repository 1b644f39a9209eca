/*
 * Checks CPublicKeyQuery at three depths: the JSON text of a request, built with no network at
 * all; whole queries that walk the load servers in their configured order; and requests over a
 * connection the test opened itself. Keys are compared through their exported text. The request
 * counters of the two local servers show which of them was asked, which is how the tests tell a
 * query that stopped from one that moved on.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CRsa.h"
#include "net/CTcpConnectionWin32.h"
#include "session/CPublicKeyQuery.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

using PublicKeyQueryTest = test::LoginServiceTest;

// A missing key becomes an empty text, so a failed query shows up as a mismatch and not as a null
// dereference. Two missing keys compare equal, so the expected side has to be a real key.
std::string KeyText(const std::shared_ptr<Crypt::CRsa>& key) {
    return key ? key->ExportPublicKey(true) : std::string();
}

TEST(PublicKeyQueryRequest, TheAddressBeatsTheNameAndTheNameIsEscaped) {
    CNetworkLocation server = test::TcpLocationOf({}, 0);
    server.address.sin_family = AF_INET;
    server.address.sin_port = htons(5222);
    server.address.sin_addr.s_addr = htonl(0x0A000001);
    // A location without address and port counts like no location at all: the request falls back
    // to the name.
    const CNetworkLocation portless = test::TcpLocationOf({}, 0);
    const struct {
        const CNetworkLocation* location;
        const char* name;
        const char* body;
    } cases[] = {
        {&server, "bob", R"({"command":"get_public_key", "ip":"10.0.0.1:5222"})"},
        {&server, "", R"({"command":"get_public_key", "ip":"10.0.0.1:5222"})"},
        {&portless, "bob", R"({"command":"get_public_key", "username":"bob"})"},
        {nullptr, "bob", R"({"command":"get_public_key", "username":"bob"})"},
        {nullptr, R"(a"b\c)", R"({"command":"get_public_key", "username":"a\"b\\c"})"},
        {nullptr, "", R"({"command":"get_public_key"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(CPublicKeyQuery::BuildRequest(c.location, c.name), c.body);
    }
}

// An empty user name asks for the server's own key, and so does a query by the server's address; a
// user name gives the key configured for that user.
TEST_F(PublicKeyQueryTest, TheNetworksKeyOfAUserTheServersOwnAndTheKeyOfAnAddress) {
    EXPECT_EQ(KeyText(CPublicKeyQuery(&m_client).GetByUserName("bob", "talvik")), m_config.PublicKeyText("bob"));
    EXPECT_EQ(KeyText(CPublicKeyQuery(&m_client).GetByUserName("", "")), KeyText(m_login.first.OwnKey()));
    EXPECT_EQ(KeyText(CPublicKeyQuery(&m_client).GetByAddress(m_login.first.Location(), "talvik")),
              KeyText(m_login.first.OwnKey()));
    // Each query found its key at the first load server.
    EXPECT_EQ(m_login.KeyRequests(m_login.first), 3u);
    EXPECT_EQ(m_login.KeyRequests(m_login.second), 0u);
    const auto sent = m_login.first.Host().Received();
    ASSERT_FALSE(sent.empty());
    // The request carries the name of the asking user, alice, and not that of bob, whose key is
    // wanted.
    EXPECT_EQ(sent[0].userName, "alice");
    EXPECT_EQ(sent[0].network, "talvik");
}

// A server that answers with an error has given the final answer, so the second server is not
// asked. This differs from a server that can't be reached, where the query goes on to the next.
TEST_F(PublicKeyQueryTest, AnErrorReplyStopsTheQuery) {
    EXPECT_EQ(CPublicKeyQuery(&m_client).GetByUserName("nobody", "talvik"), nullptr);
    EXPECT_EQ(m_login.KeyRequests(m_login.first), 1u);
    EXPECT_EQ(m_login.KeyRequests(m_login.second), 0u);
    EXPECT_EQ(
        Logged(LR"(ls replied get_pk error 'not found' on cmd {"command":"get_public_key", "username":"nobody"})"), 1u);
}

TEST_F(PublicKeyQueryTest, AnUnreachableServerIsReportedFailedAndTheNextIsAsked) {
    test::RefusingPort refusing;
    m_login.UseServers(test::TcpLocationOf(refusing.Address(), 0), m_login.second.Location());
    EXPECT_EQ(KeyText(CPublicKeyQuery(&m_client).GetByUserName("bob", "talvik")), m_config.PublicKeyText("bob"));
    EXPECT_EQ(m_login.KeyRequests(m_login.second), 1u);
    // Formatted with the same arguments as the address expected of the load-server manager below,
    // because the log lines are matched by this text.
    const std::wstring refused = Utf8ToWide(FormatAddress(refusing.Address(), 0, false, true));
    EXPECT_EQ(Logged(L"Failed to connect to ls " + refused), 1u);
    EXPECT_EQ(Logged(L"ls " + refused + L" result FAILED"), 1u);
    // The load-server list now begins with the server that answered.
    EXPECT_EQ(m_login.servers->GetLoadServerManager()->GetCurrentAddress(),
              FormatAddress(m_login.second.TcpAddress(), 0, false, true));
}

TEST_F(PublicKeyQueryTest, NoServerReachedGivesNoKey) {
    test::RefusingPort refusing;
    // With no second server, the refusing port is the whole list, and the query ends with a null
    // key once it is used up.
    m_login.UseServers(test::TcpLocationOf(refusing.Address(), 0), std::nullopt);
    EXPECT_EQ(CPublicKeyQuery(&m_client).GetByUserName("bob", "talvik"), nullptr);
}

TEST_F(PublicKeyQueryTest, TheBareCommandOnAnOpenConnectionLeavesItOpen) {
    CTcpConnectionWin32 connection(&m_client, false);
    const CNetworkLocation server = m_login.first.Location();
    ASSERT_EQ(connection.Connect(&server), ConnectionResult::Success);
    CPublicKeyQuery query(&m_client);
    EXPECT_EQ(KeyText(query.GetKeyOverConnection(connection)), KeyText(m_login.first.OwnKey()));
    // The second request uses the same connection without a new Connect, so its key, and the count
    // of two below, show that the first request did not close it.
    EXPECT_EQ(KeyText(query.GetKeyOverConnection(connection)), KeyText(m_login.first.OwnKey()));
    EXPECT_EQ(m_login.first.Host().Received().size(), 2u);
}

}  // namespace
