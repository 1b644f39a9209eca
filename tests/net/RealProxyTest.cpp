/*
 * Drives CTcpConnectionWin32 through running tinyproxy and microsocks processes to an echo or TLS
 * server on loopback, so the proxy handshakes meet independent implementations. A test starts its
 * proxy, skips itself if that is not running, and writes the proxy into the settings that m_client
 * hands out. Only then does it create connections, which have to echo a text or fail with the
 * expected result. Successful paths run both blocking and step-wise.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "net/CTcpConnectionWin32.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/net/ProxyTestSupport.h"
#include "tests/support/LoopbackEchoServer.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/VirtualTime.h"

namespace {

using R = ConnectionResult;
using test::TestCertificateAuthority;

constexpr const char* kUser = "alice";
constexpr const char* kPassword = "s3cret";
// The TLS server's certificate is issued for this name, and the same name is set as the realm when
// the handshake is meant to succeed.
constexpr const char* kRealm = "realm.talvik.test";

// Connections through the proxies of Debian's packages, started on loopback ports with configurations written here.
class RealProxyTest : public test::ProxySettingsFixture {
protected:
    // Answers LoadCertificate with the test authority's certificate, so that server certificates
    // issued by this authority can be verified.
    RealProxyTest() {
        const std::string& pem = TestCertificateAuthority::Trusted().CertificatePem();
        m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(pem.begin(), pem.end()));
    }

    // tinyproxy, asking for Basic authentication when `basicAuth`.
    std::unique_ptr<test::ProxyProcess> StartTinyproxy(bool basicAuth) {
        return basicAuth ? test::StartTinyproxy(m_root, kUser, kPassword) : test::StartTinyproxy(m_root);
    }

    // microsocks, asking for the user name and password when `authenticate`.
    static std::unique_ptr<test::ProxyProcess> StartMicrosocks(bool authenticate) {
        return authenticate ? test::StartMicrosocks(kUser, kPassword) : test::StartMicrosocks();
    }

    // Connects through the configured proxy to the echo server, blocking or step-wise, and checks the round trip.
    void ExpectEchoThroughProxy() {
        for (const bool stepwise : {false, true}) {
            SCOPED_TRACE(stepwise ? "step-wise" : "blocking");
            CTcpConnectionWin32 connection(&m_client, false);
            const R result =
                stepwise ? test::ConnectStepwise(connection, m_echoLocation) : connection.Connect(&m_echoLocation);
            // A failed ASSERT leaves only this helper; the calling test carries on with its next
            // statement.
            ASSERT_EQ(result, R::Success);
            EXPECT_EQ(test::EchoOf(connection, "through the proxy"), "through the proxy");
        }
    }

    // Makes one blocking attempt and keeps only its result, since the connection is destroyed on
    // return. It suits attempts that the proxy should refuse.
    R ConnectOnce() {
        CTcpConnectionWin32 connection(&m_client, false);
        return connection.Connect(&m_echoLocation);
    }

    test::LoopbackEchoServer m_echo;
    // Must stay declared after m_echo: members are initialized in declaration order and this one
    // asks the server for its address.
    CNetworkLocation m_echoLocation = test::LocationOf(m_echo.Address());
};

// Has to be a macro, because GTEST_SKIP returns from the function it stands in; inside a helper
// function it would not end the test. The null check comes first, so IsRunning is called only on
// an existing process.
#define REQUIRE_RUNNING(proxy, program)                                  \
    if (!(proxy) || !(proxy)->IsRunning()) {                             \
        GTEST_SKIP() << program << " is not installed or did not start"; \
    }

TEST_F(RealProxyTest, TinyproxyCarriesAConnectionToTheServer) {
    const auto proxy = StartTinyproxy(false);
    REQUIRE_RUNNING(proxy, "tinyproxy");
    UseProxy("HTTP", proxy->ServerText());
    ExpectEchoThroughProxy();
}

TEST_F(RealProxyTest, TinyproxyWithBasicAuthenticationTakesTheRightCredentialsOnly) {
    const auto proxy = StartTinyproxy(true);
    REQUIRE_RUNNING(proxy, "tinyproxy");
    UseProxy("HTTPS", proxy->ServerText(), kUser, kPassword);
    ExpectEchoThroughProxy();
    // Two replies, as ExpectEchoThroughProxy connects twice; counted before the refused attempts
    // below can add lines.
    EXPECT_EQ(Logged(L"PROXY: Got connect reply(0)"), 2u);

    UseProxy("HTTPS", proxy->ServerText(), kUser, "wrong");
    EXPECT_EQ(ConnectOnce(), R::ProxyAuthError);
    // Without a user name UseProxy turns authentication off, so the proxy gets no credentials at
    // all; that must give the same result as a wrong password.
    UseProxy("HTTPS", proxy->ServerText());
    EXPECT_EQ(ConnectOnce(), R::ProxyAuthError);
    // Four connections have been made by now, two of them with the right password, so the search
    // covers accepted and refused attempts alike.
    for (const auto& entry : m_client.Log().Entries()) {
        EXPECT_EQ(entry.line.find(L"s3cret"), std::wstring::npos) << entry.line;
    }
}

TEST_F(RealProxyTest, MicrosocksWithUserAndPasswordTakesTheRightCredentialsOnly) {
    const auto proxy = StartMicrosocks(true);
    REQUIRE_RUNNING(proxy, "microsocks");
    UseProxy("SOCKS5", proxy->ServerText(), kUser, kPassword);
    ExpectEchoThroughProxy();

    // Here the method is agreed and the credentials are refused afterwards, a later step than in
    // the attempt below, yet both end in ProxyAuthError.
    UseProxy("SOCKS5", proxy->ServerText(), kUser, "wrong");
    EXPECT_EQ(ConnectOnce(), R::ProxyAuthError);
    // Offering no authentication to a proxy that requires it leaves no method: FF.
    UseProxy("SOCKS5", proxy->ServerText());
    EXPECT_EQ(ConnectOnce(), R::ProxyAuthError);
}

TEST_F(RealProxyTest, MicrosocksWithoutAuthenticationCarriesAConnection) {
    const auto proxy = StartMicrosocks(false);
    REQUIRE_RUNNING(proxy, "microsocks");
    UseProxy("socks5", proxy->ServerText());
    ExpectEchoThroughProxy();
}

// TLS runs with the server itself through the proxy, with the certificate checked as on a direct connection.
TEST_F(RealProxyTest, TlsRunsEndToEndThroughBothProxies) {
    const auto tinyproxy = StartTinyproxy(false);
    const auto microsocks = StartMicrosocks(true);
    REQUIRE_RUNNING(tinyproxy, "tinyproxy");
    REQUIRE_RUNNING(microsocks, "microsocks");
    // Takes the place of the fixture's echo server as the target, so the proxies only pass on the
    // encrypted bytes.
    test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue(kRealm));
    const CNetworkLocation location = test::LocationOf(server.Address());
    for (const bool socks : {false, true}) {
        if (socks) {
            UseProxy("SOCKS5", microsocks->ServerText(), kUser, kPassword);
        } else {
            UseProxy("HTTP", tinyproxy->ServerText());
        }
        for (const bool stepwise : {false, true}) {
            SCOPED_TRACE(std::string(socks ? "SOCKS5 " : "HTTP ") + (stepwise ? "step-wise" : "blocking"));
            // Lives for one pass only, so it is gone before otherRealm is set up below.
            test::FixedServerRealm realm(kRealm);
            CTcpConnectionWin32 connection(&m_client, true);
            ASSERT_EQ(stepwise ? test::ConnectStepwise(connection, location) : connection.Connect(&location),
                      R::Success);
            // Asks the server for its side of the handshake too, so success does not rest on the
            // client's result alone.
            EXPECT_EQ(server.TakeHandshake(), true);
            ASSERT_NE(connection.GetTlsSession(), nullptr);
            // The socket must end up blocking in both modes, also after a step-wise connect.
            EXPECT_TRUE(test::IsBlocking(connection.GetSocket()));
            EXPECT_EQ(test::EchoOf(connection, "sealed"), "sealed");
        }
    }
    // A certificate for another name is refused through the proxy as it is directly.
    UseProxy("HTTP", tinyproxy->ServerText());
    // The server still presents the certificate for kRealm; only the expected name differs, so the
    // refusal comes from the name check and not from the proxy.
    test::FixedServerRealm otherRealm("other.talvik.test");
    CTcpConnectionWin32 connection(&m_client, true);
    EXPECT_EQ(connection.Connect(&location), R::TlsError);
    EXPECT_FALSE(connection.IsConnected());
}

}  // namespace
