/*
 * Tests how HTTP and HTTPS requests travel through proxies set on an internet session. In most
 * tests a loopback server plays the proxy or the origin and records what it receives, so the
 * checks cover both the reply and the headers sent. ProxySession builds the session, Request opens
 * a GET on it and SetCredentials adds the proxy's user and password to that request before it is
 * sent. Two tests run a real tinyproxy or microsocks process and are skipped where it is not
 * installed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/inet/WinInet.h"
#include "platform/kernel/Thread.h"
#include "tests/platform/InternetTestHelpers.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificateAuthority.h"

using namespace plat;
using test::HttpReply;
using test::HttpRequestRecord;
using test::InternetHandle;
using test::LoopbackHttpServer;
using test::TextReply;

namespace {

using test::kProxyBasicCredentials;
using test::ProxyChallengeReply;

class WinInetProxyTest : public test::InternetTest {
protected:
    static HINTERNET ProxySession(const std::string& proxy, const std::string& bypass = "<local>") {
        return InternetOpen("talvik-test", INTERNET_OPEN_TYPE_PROXY, proxy, bypass);
    }

    // A GET request for `path` on `host`:`port`, through the session, not yet sent.
    HINTERNET Request(HINTERNET session, const std::string& host, WORD port, const std::string& path, DWORD flags = 0) {
        // Kept in the fixture so that the connection outlives this call while the request is in
        // use. A second call replaces it, so a test should work with one request at a time. The
        // caller owns the returned request handle.
        m_connection.reset(InternetConnect(session, host, port));
        return HttpOpenRequest(m_connection.get(), "GET", path, "", {}, flags);
    }

    // The options belong to the request handle, not to the session, so each request that should
    // answer a proxy challenge needs its own call.
    static void SetCredentials(HINTERNET request) {
        ASSERT_TRUE(InternetSetOption(request, INTERNET_OPTION_PROXY_USERNAME, test::kProxyUser));
        ASSERT_TRUE(InternetSetOption(request, INTERNET_OPTION_PROXY_PASSWORD, test::kProxyPassword));
    }

    InternetHandle m_connection;
};

TEST_F(WinInetProxyTest, NamedHttpProxyCarriesTheRequestForTheAbsoluteUrl) {
    LoopbackHttpServer proxy([](const HttpRequestRecord&) { return TextReply("via proxy"); });
    InternetHandle session(ProxySession(proxy.Authority()));
    InternetHandle request(InternetOpenUrl(session.get(), "http://origin.example:81/path?q=1", "", 0));
    ASSERT_TRUE(request);

    std::string body;
    ASSERT_TRUE(test::ReadBody(request.get(), &body));
    EXPECT_EQ(body, "via proxy");
    // A proxy needs the whole URL, with port and query, to know where to forward; a direct request
    // would carry just the path. No origin server is involved, since the loopback server answers
    // in its place.
    EXPECT_EQ(proxy.Requests().at(0).target, "http://origin.example:81/path?q=1");
}

TEST_F(WinInetProxyTest, ProxyCredentialsGoOnlyInAnswerToTheProxysChallenge) {
    LoopbackHttpServer proxy([](const HttpRequestRecord& request) {
        return request.Header("Proxy-Authorization") == kProxyBasicCredentials ? TextReply("admitted")
                                                                               : ProxyChallengeReply();
    });
    InternetHandle session(ProxySession(proxy.Authority()));
    InternetHandle request(Request(session.get(), "origin.example", 80, "/file"));

    // A 407 is an ordinary reply, so the send succeeds and the refusal shows in the status code.
    // With no credentials set there is nothing to retry with, hence the single request.
    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));
    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "407");
    ASSERT_EQ(proxy.RequestCount(), 1u);

    SetCredentials(request.get());
    // The same handle is sent again. This send meets the challenge once more and answers it by
    // itself, so the caller sees just the final 200.
    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));
    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "200");
    std::string body;
    ASSERT_TRUE(test::ReadBody(request.get(), &body));
    EXPECT_EQ(body, "admitted");

    const auto requests = proxy.Requests();
    // Guards the indexes 0 and 1 read below.
    ASSERT_GE(requests.size(), 2u);
    // Every send starts without credentials; they follow a 407 only.
    EXPECT_FALSE(requests[0].HasHeader("Proxy-Authorization"));
    EXPECT_FALSE(requests[1].HasHeader("Proxy-Authorization"));
    EXPECT_EQ(requests.back().Header("Proxy-Authorization"), kProxyBasicCredentials);
    for (const auto& seen : requests) {
        // Authorization is meant for the origin server, and the proxy's credentials must not turn
        // up there.
        EXPECT_FALSE(seen.HasHeader("Authorization"));
    }
}

TEST_F(WinInetProxyTest, ServersChallengeGetsNoCredentials) {
    // The 401 comes from the origin's side, so the proxy credentials set below do not answer it:
    // one request, no retry, and neither header sent.
    LoopbackHttpServer proxy([](const HttpRequestRecord&) { return test::ServerChallengeReply(); });
    InternetHandle session(ProxySession(proxy.Authority()));
    InternetHandle request(Request(session.get(), "origin.example", 80, "/"));
    SetCredentials(request.get());

    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));

    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "401");
    ASSERT_EQ(proxy.RequestCount(), 1u);
    EXPECT_FALSE(proxy.Requests()[0].HasHeader("Authorization"));
    EXPECT_FALSE(proxy.Requests()[0].HasHeader("Proxy-Authorization"));
}

TEST_F(WinInetProxyTest, HostsWithoutADotBypassTheProxyOnlyWithLocalInTheList) {
    LoopbackHttpServer origin([](const HttpRequestRecord&) { return TextReply("direct"); });
    // Nothing listens on port 1: a request sent to the proxy fails.
    const std::string deadProxy = "127.0.0.1:1";
    const std::string url = "http://localhost:" + std::to_string(origin.Port()) + "/";

    InternetHandle bypassing(ProxySession(deadProxy, "<local>"));
    // "localhost" has no dot, so it matches <local> and the request goes straight to the origin in
    // spite of the dead proxy.
    InternetHandle direct(InternetOpenUrl(bypassing.get(), url, "", 0));
    EXPECT_TRUE(direct);

    InternetHandle strict(ProxySession(deadProxy, ""));
    EXPECT_EQ(InternetOpenUrl(strict.get(), url, "", 0), nullptr);
    // Read right after the failed call, before another call can replace the code.
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
    // The one request is from the bypassing session; the strict one did not fall back to a direct
    // connection.
    EXPECT_EQ(origin.RequestCount(), 1u);
}

TEST_F(WinInetProxyTest, HttpsThroughTinyproxyAnswersItsChallengeWithTheCredentials) {
    if (!test::ProxyProcess::IsInstalled("tinyproxy")) {
        GTEST_SKIP() << "tinyproxy is not installed";
    }
    test::TempFolder folder;
    const test::TestCertificateAuthority authority;
    authority.WritePem(folder / "ca.pem");
    SetHttpsCaFile((folder / "ca.pem").string());
    LoopbackHttpServer origin([](const HttpRequestRecord&) { return TextReply("secure origin"); },
                              authority.IssueFor({"IP:127.0.0.1"}));
    const auto tinyproxy = test::StartTinyproxy(folder, test::kProxyUser, test::kProxyPassword);
    ASSERT_TRUE(tinyproxy->IsRunning());
    InternetHandle session(ProxySession(tinyproxy->ServerText()));
    InternetHandle request(Request(session.get(), "127.0.0.1", origin.Port(), "/doc", INTERNET_FLAG_SECURE));

    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));
    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "407");
    // For HTTPS the proxy is first asked to open a tunnel. It refused with 407, so the origin must
    // not have seen even a connection.
    EXPECT_EQ(origin.ConnectionCount(), 0u);

    SetCredentials(request.get());
    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));
    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "200");
    std::string body;
    ASSERT_TRUE(test::ReadBody(request.get(), &body));
    EXPECT_EQ(body, "secure origin");
    // The credentials belong to the tunnel request alone; what passes through the tunnel to the
    // origin must not contain them.
    EXPECT_FALSE(origin.Requests().at(0).HasHeader("Proxy-Authorization"));
    SetHttpsCaFile("");
}

TEST_F(WinInetProxyTest, SocksProxyCarriesTheConnection) {
    if (!test::ProxyProcess::IsInstalled("microsocks")) {
        GTEST_SKIP() << "microsocks is not installed";
    }
    LoopbackHttpServer origin([](const HttpRequestRecord&) { return TextReply("through socks"); });
    const auto microsocks = test::StartMicrosocks();
    ASSERT_TRUE(microsocks->IsRunning());
    // The "socks=" prefix makes the session use the server as a SOCKS proxy instead of an HTTP
    // one.
    InternetHandle session(ProxySession("socks=" + microsocks->ServerText()));
    InternetHandle request(InternetOpenUrl(session.get(), origin.Url("/s"), "", 0));
    ASSERT_TRUE(request);

    std::string body;
    ASSERT_TRUE(test::ReadBody(request.get(), &body));
    EXPECT_EQ(body, "through socks");
    // A SOCKS proxy relays the connection without reading the request, so the origin receives the
    // plain path and not the absolute URL an HTTP proxy gets.
    EXPECT_EQ(origin.Requests().at(0).target, "/s");
}

}  // namespace
