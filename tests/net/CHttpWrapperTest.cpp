/*
 * Runs CHttpWrapper against real HTTP servers on the loopback interface and checks both ends of
 * the exchange: the result, status and text the caller gets, and the requests the server recorded.
 * A test starts a server or proxy with a reply handler, builds a wrapper for an invented host
 * name, and makes a Get or PostForm call. Routes lead the invented host's standard port to the
 * port the server really listens on, so they have to be in place before the first request. Proxy
 * settings take another path: the recording client hands them out as its "GetSettings" result.
 */
#include "net/CHttpWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "platform/inet/WinInet.h"
#include "tests/net/TestProxySettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificateAuthority.h"

using test::HttpReply;
using test::HttpRequestRecord;
using test::LoopbackHttpServer;
using test::TextReply;

namespace {

using test::kProxyBasicCredentials;
using test::ProxyChallengeReply;

// The wrapper talks to "web.example" on its standard port, which the tests route to their loopback server.
class CHttpWrapperTest : public ::testing::Test {
protected:
    // Proxy variables set on the machine that runs the tests could otherwise send the requests
    // somewhere other than the loopback server.
    void SetUp() override { test::ClearProxyEnvironment(); }

    // A wrapper for "web.example", whose connections go to `server`, with `settings` as the client's.
    std::unique_ptr<CHttpWrapper> Wrapper(const LoopbackHttpServer& server,
                                          std::shared_ptr<CUserSettingsWin32> settings = nullptr) {
        // The route is keyed by name and standard port, so the wrapper still believes it talks to
        // web.example and sends that as its Host header.
        m_routes.Add("web.example", plat::INTERNET_DEFAULT_HTTP_PORT, "127.0.0.1", server.Port());
        return WrapperFor(L"web.example", false, std::move(settings));
    }

    // Adds no route: the caller either adds one itself or passes settings that name a proxy. The
    // settings are stored in the client before the wrapper is built, so they are there however
    // early the wrapper asks. All wrappers of a test share the one client.
    std::unique_ptr<CHttpWrapper> WrapperFor(const std::wstring& host, bool secure,
                                             std::shared_ptr<CUserSettingsWin32> settings) {
        m_client.SetResult("GetSettings", std::move(settings));
        return std::make_unique<CHttpWrapper>(&m_client, host, secure);
    }

    test::IsolatedRoot m_root;
    // Wrappers receive only the address of this client, so it lives in the fixture, which outlasts
    // the wrappers local to a test body.
    test::RecordingClient m_client;
    plat::ScopedHttpRoutes m_routes;
};

// Without an announced length the wrapper stops at 128 * 1024 = 131072 bytes. Of the 200000 bytes
// sent, the last 68928 are dropped, and the call still counts as a success.
TEST_F(CHttpWrapperTest, ResponseWithoutLengthIsReadUpTo131072Bytes) {
    LoopbackHttpServer server([](const HttpRequestRecord&) {
        HttpReply reply = TextReply(std::string(200000, 'a'));
        // Only the closing of the connection marks the end of the body, so the wrapper has no
        // length to go by.
        reply.mode = HttpReply::Mode::ToClose;
        return reply;
    });
    auto wrapper = Wrapper(server);
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->Get(L"/big", status, text));

    EXPECT_EQ(status, 200);
    EXPECT_EQ(text.size(), 131072u);
    EXPECT_EQ(server.Requests().at(0).Header("Host"), "web.example");
    EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), "talvik");
}

// The body of 150000 bytes is longer on purpose than the 131072 at which a reply without a length
// is cut, so a complete text shows that this limit does not apply to an announced length.
TEST_F(CHttpWrapperTest, AnnouncedLengthIsReadWhole) {
    const std::string body(150000, 'b');
    LoopbackHttpServer server([&](const HttpRequestRecord&) { return TextReply(body); });
    auto wrapper = Wrapper(server);
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->Get(L"/user/gettoken", status, text));

    EXPECT_EQ(text, body);
    EXPECT_EQ(server.Requests().at(0).target, "/user/gettoken");
}

// A true result means that a reply arrived, not that the server was content with the request.
// Callers have to look at the status as well.
TEST_F(CHttpWrapperTest, ErrorStatusStillDeliversItsBody) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply("{\"code\":\"404\"}", 404); });
    auto wrapper = Wrapper(server);
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->Get(L"/x", status, text));

    EXPECT_EQ(status, 404);
    EXPECT_EQ(text, "{\"code\":\"404\"}");
}

TEST_F(CHttpWrapperTest, PostFormSendsTheFormHeadersTheAgentAndTheBody) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply("{}"); });
    auto wrapper = Wrapper(server);
    // Replaces the default agent "talvik" and has to come before the request that should carry it.
    wrapper->SetUserAgent("Mozilla/5.0 (test)");
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->PostForm(L"/collect", "v=1&t=pageview", status, text));

    EXPECT_EQ(status, 200);
    EXPECT_EQ(text, "{}");
    const HttpRequestRecord seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/collect");
    EXPECT_EQ(seen.body, "v=1&t=pageview");
    EXPECT_EQ(seen.Header("Accept"), "*/*");
    EXPECT_EQ(seen.Header("User-Agent"), "Mozilla/5.0 (test)");
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The body goes out exactly as given: "v=1" is 3 characters, "&" is 1 and "t=pageview" is 10,
    // which makes 14.
    EXPECT_EQ(seen.Header("Content-Length"), "14");
}

TEST_F(CHttpWrapperTest, UnreachableHostFailsTheCall) {
    auto wrapper = WrapperFor(L"127.0.0.1", false, nullptr);
    // Port 1 is one where the test counts on nobody listening, so the connection itself fails and
    // there is no reply to take a status from.
    m_routes.Add("127.0.0.1", plat::INTERNET_DEFAULT_HTTP_PORT, "127.0.0.1", 1);
    int status = 0;
    std::string text;
    EXPECT_FALSE(wrapper->Get(L"/", status, text));
    EXPECT_FALSE(wrapper->PostForm(L"/", "a=1", status, text));
}

// No route is added for web.example here, so the reply can only have come through the configured
// proxy.
TEST_F(CHttpWrapperTest, ConfiguredProxyIsUsedWithoutAuthentication) {
    LoopbackHttpServer proxy([](const HttpRequestRecord&) { return TextReply("from proxy"); });
    auto wrapper = WrapperFor(L"web.example", false, test::ProxySettings(proxy.Authority(), false));
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->Get(L"/page", status, text));

    EXPECT_EQ(text, "from proxy");
    // A proxy is sent the whole URL as request target, where a server addressed directly sees just
    // the path.
    EXPECT_EQ(proxy.Requests().at(0).target, "http://web.example/page");
}

// With authentication off the wrapper has no better answer to a 407, so it hands the challenge to
// the caller as an ordinary reply and does not ask again.
TEST_F(CHttpWrapperTest, ProxyChallengeWithAuthenticationOffIsReturnedWithoutASecondRequest) {
    LoopbackHttpServer proxy([](const HttpRequestRecord&) { return ProxyChallengeReply(); });
    auto wrapper = WrapperFor(L"web.example", false, test::ProxySettings(proxy.Authority(), false));
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->Get(L"/page", status, text));

    EXPECT_EQ(status, 407);
    EXPECT_EQ(proxy.RequestCount(), 1u);
    EXPECT_FALSE(proxy.Requests()[0].HasHeader("Proxy-Authorization"));
}

TEST_F(CHttpWrapperTest, ProxyChallengeIsAnsweredWithTheCredentialsAndTheFormAgain) {
    // The handler keeps no state and decides by the header alone: it challenges until the right
    // credentials arrive, then echoes the form so that the text proves which body got through.
    LoopbackHttpServer proxy([](const HttpRequestRecord& request) {
        return request.Header("Proxy-Authorization") == kProxyBasicCredentials ? TextReply("posted " + request.body)
                                                                               : ProxyChallengeReply();
    });
    auto wrapper = WrapperFor(L"web.example", false, test::ProxySettings(proxy.Authority(), true));
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->PostForm(L"/user/login", "username=a", status, text));

    EXPECT_EQ(status, 200);
    EXPECT_EQ(text, "posted username=a");
    const auto requests = proxy.Requests();
    EXPECT_FALSE(requests.front().HasHeader("Proxy-Authorization"));
    EXPECT_EQ(requests.back().Header("Proxy-Authorization"), kProxyBasicCredentials);
    // The number of requests is left open, but each must carry the form. A retry that sent only
    // the credentials would reach the proxy with an empty body.
    for (const auto& seen : requests) {
        EXPECT_EQ(seen.body, "username=a");
    }
}

// Authentication is switched on in the settings, so there are credentials that could leak. A 401
// comes from the server and not from a proxy, and must draw neither a second request nor either
// authorization header.
TEST_F(CHttpWrapperTest, ServersChallengeNeverGetsTheProxyCredentials) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return test::ServerChallengeReply(); });
    auto wrapper = Wrapper(server, test::ProxySettings("", true));
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->Get(L"/", status, text));

    EXPECT_EQ(status, 401);
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_FALSE(server.Requests()[0].HasHeader("Authorization"));
    EXPECT_FALSE(server.Requests()[0].HasHeader("Proxy-Authorization"));
}

TEST_F(CHttpWrapperTest, SecureWrapperChecksTheHostsCertificate) {
    test::TempFolder folder;
    const test::TestCertificateAuthority authority;
    authority.WritePem(folder / "ca.pem");
    plat::SetHttpsCaFile((folder / "ca.pem").string());
    LoopbackHttpServer good([](const HttpRequestRecord&) { return TextReply("secure"); },
                            authority.IssueFor({"web.example"}));
    // Signed by the same authority as the good server's certificate but issued for another name,
    // so the name is the only thing that can make the check fail.
    LoopbackHttpServer wrongName([](const HttpRequestRecord&) { return TextReply("impostor"); },
                                 authority.IssueFor({"other.example"}));
    int status = 0;
    std::string text;

    m_routes.Add("web.example", plat::INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", good.Port());
    m_routes.Add("web2.example", plat::INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", wrongName.Port());
    const auto secure = WrapperFor(L"web.example", true, nullptr);
    const auto mismatched = WrapperFor(L"web2.example", true, nullptr);

    EXPECT_TRUE(secure->Get(L"/", status, text));
    EXPECT_EQ(text, "secure");
    EXPECT_FALSE(mismatched->Get(L"/", status, text));
    // The connection is given up during the TLS handshake, before any HTTP request is sent to the
    // wrong server.
    EXPECT_EQ(wrongName.RequestCount(), 0u);
    plat::SetHttpsCaFile("");
}

TEST_F(CHttpWrapperTest, TinyproxyTunnelsTheSecureRequestWithItsBasicAuthentication) {
    // Tinyproxy is an external program, so a machine without it skips the test instead of failing
    // it.
    if (!test::ProxyProcess::IsInstalled("tinyproxy")) {
        GTEST_SKIP() << "tinyproxy is not installed";
    }
    test::TempFolder folder;
    const test::TestCertificateAuthority authority;
    authority.WritePem(folder / "ca.pem");
    plat::SetHttpsCaFile((folder / "ca.pem").string());
    // Echoes the form, so the expected text "origin a=1" shows that the body passed through the
    // tunnel unharmed.
    LoopbackHttpServer origin([](const HttpRequestRecord& request) { return TextReply("origin " + request.body); },
                              authority.IssueFor({"web.example"}));
    const auto tinyproxy = test::StartTinyproxy(folder, test::kProxyUser, test::kProxyPassword);
    ASSERT_TRUE(tinyproxy->IsRunning());
    // The tunnel is asked for the route's address, so that tinyproxy reaches the loopback origin.
    m_routes.Add("web.example", plat::INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", origin.Port());
    const auto wrapper = WrapperFor(L"web.example", true, test::ProxySettings(tinyproxy->ServerText(), true));
    int status = 0;
    std::string text;

    ASSERT_TRUE(wrapper->PostForm(L"/form", "a=1", status, text));

    EXPECT_EQ(status, 200);
    EXPECT_EQ(text, "origin a=1");
    // The credentials are meant for the proxy that opens the tunnel. Inside the tunnel they would
    // be disclosed to the origin.
    EXPECT_FALSE(origin.Requests().at(0).HasHeader("Proxy-Authorization"));
    plat::SetHttpsCaFile("");
}

}  // namespace
