/*
 * Checks which certificates and which redirects the internet calls accept, with loopback servers
 * at the other end. The fixture makes its own authority, writes its certificate to a temporary
 * file and names that file as the trust root for HTTPS. The tests then open URLs in a new session
 * and compare the last error, the body and the number of requests that reached each server. That
 * count shows that a refused connection or redirect sent nothing on, which the error code alone
 * would not show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/inet/WinInet.h"
#include "platform/kernel/Thread.h"
#include "tests/platform/InternetTestHelpers.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificateAuthority.h"

using namespace plat;
using test::HttpRequestRecord;
using test::InternetHandle;
using test::LoopbackHttpServer;
using test::RedirectReply;
using test::TestCertificateAuthority;
using test::TextReply;
using test::TlsIdentity;

namespace {

// HTTPS trusts the authority that the test made, and checks every certificate against it and the host name.
class WinInetSecurityTest : public test::InternetTest {
protected:
    void SetUp() override {
        test::InternetTest::SetUp();
        m_authority.WritePem(m_folder / "ca.pem");
        SetHttpsCaFile((m_folder / "ca.pem").string());
    }

    // The setting belongs to no session, so it would outlive the fixture and leave later tests
    // with a path into this test's folder.
    void TearDown() override { SetHttpsCaFile(""); }

    // The servers are reached by address, so the certificate has to carry an IP entry; a host name
    // would not match.
    TlsIdentity Trusted() const { return m_authority.IssueFor({"IP:127.0.0.1"}); }

    // Opens `url` with `flags`; the request, or null with the error.
    static HINTERNET Open(HINTERNET session, const std::string& url, DWORD flags, DWORD* error) {
        // The last error is read straight after the call, before anything else on the thread can
        // replace it. On success it means nothing, so ERROR_SUCCESS is stored instead.
        const HINTERNET request = InternetOpenUrl(session, url, "", flags);
        *error = request ? ERROR_SUCCESS : GetLastError();
        return request;
    }

    test::TempFolder m_folder;
    TestCertificateAuthority m_authority;
};

TEST_F(WinInetSecurityTest, CertificatesAreCheckedAgainstTheAuthorityTheDatesAndTheHost) {
    // It issues for the right address, so the signer is the one thing wrong with its certificate.
    const TestCertificateAuthority stranger;
    // Each failing row departs from the first row in one respect, so its error can have only that
    // cause. The two numbers passed to IssueFor bound the validity: -30 to -1 has already ended,
    // and 2 to 30 has not begun.
    const struct {
        const char* name;
        TlsIdentity identity;
        bool trustTestAuthority;
        DWORD error;
    } cases[] = {
        {"trusted", Trusted(), true, ERROR_SUCCESS},
        {"issued for another host", m_authority.IssueFor({"other.example"}), true, ERROR_INTERNET_SEC_CERT_CN_INVALID},
        {"issued for another address", m_authority.IssueFor({"IP:10.1.2.3"}), true, ERROR_INTERNET_SEC_CERT_CN_INVALID},
        {"expired", m_authority.IssueFor({"IP:127.0.0.1"}, -30, -1), true, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
        {"not yet valid", m_authority.IssueFor({"IP:127.0.0.1"}, 2, 30), true, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
        {"self-signed", TestCertificateAuthority::SelfSigned({"IP:127.0.0.1"}), true, ERROR_INTERNET_INVALID_CA},
        {"from another authority", stranger.IssueFor({"IP:127.0.0.1"}), true, ERROR_INTERNET_INVALID_CA},
        {"test authority not in the system's store", Trusted(), false, ERROR_INTERNET_INVALID_CA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for every row, because the choice made for the row before would otherwise still
        // hold.
        SetHttpsCaFile(c.trustTestAuthority ? (m_folder / "ca.pem").string() : "");
        LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply("secret"); }, c.identity);
        InternetHandle session(test::OpenTestSession());
        DWORD error = 0;
        InternetHandle request(Open(session.get(), server.Url(), 0, &error));

        EXPECT_EQ(error, c.error);
        // A refused server never sees the request.
        EXPECT_EQ(server.RequestCount(), c.error == ERROR_SUCCESS ? 1u : 0u);
    }
}

TEST_F(WinInetSecurityTest, RoutedRequestKeepsItsHostNameForTheServerAndTheCertificate) {
    LoopbackHttpServer server([](const HttpRequestRecord& request) { return TextReply(request.Header("Host")); },
                              m_authority.IssueFor({"web.example"}));
    ScopedHttpRoutes routes;
    // The certificate names web.example alone, so the request succeeds only if the check uses the
    // name that was asked for and not the routed 127.0.0.1. The server echoes the Host header,
    // which shows that the name reached it too.
    routes.Add("web.example", 443, "127.0.0.1", server.Port());
    InternetHandle session(test::OpenTestSession());
    InternetHandle connection(InternetConnect(session.get(), "web.example", INTERNET_DEFAULT_HTTPS_PORT));
    InternetHandle request(HttpOpenRequest(connection.get(), "GET", "/page", "", {}, INTERNET_FLAG_SECURE));
    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));

    std::string body;
    ASSERT_TRUE(test::ReadBody(request.get(), &body));
    EXPECT_EQ(body, "web.example");
}

TEST_F(WinInetSecurityTest, HttpsRedirectToHttpIsRefusedWhateverTheFlags) {
    LoopbackHttpServer plain([](const HttpRequestRecord&) { return TextReply("downgraded"); });
    // The handler refers to `plain`, which therefore has to be declared first so that it outlives
    // this server.
    LoopbackHttpServer secure([&](const HttpRequestRecord&) { return RedirectReply(plain.Url("/x")); }, Trusted());
    InternetHandle session(test::OpenTestSession());

    for (const DWORD flags :
         {DWORD{0}, INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS}) {
        DWORD error = 0;
        InternetHandle request(Open(session.get(), secure.Url(), flags, &error));
        EXPECT_EQ(error, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
    }
    // Neither round contacted the target: the redirect was refused before it was followed, not
    // after.
    EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(WinInetSecurityTest, HttpRedirectToHttpsOnlyWithTheFlag) {
    LoopbackHttpServer secure([](const HttpRequestRecord&) { return TextReply("upgraded"); }, Trusted());
    LoopbackHttpServer plain([&](const HttpRequestRecord&) { return RedirectReply(secure.Url("/y")); });
    InternetHandle session(test::OpenTestSession());

    DWORD error = 0;
    InternetHandle refused(Open(session.get(), plain.Url(), 0, &error));
    EXPECT_EQ(error, ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR);
    EXPECT_EQ(secure.RequestCount(), 0u);

    // The same server and session as before, so the flag alone turns the refusal into a followed
    // redirect.
    InternetHandle followed(Open(session.get(), plain.Url(), INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, &error));
    ASSERT_TRUE(followed);
    std::string body;
    ASSERT_TRUE(test::ReadBody(followed.get(), &body));
    EXPECT_EQ(body, "upgraded");
    EXPECT_EQ(secure.Requests().at(0).target, "/y");
}

TEST_F(WinInetSecurityTest, RedirectsWithinTheSchemeAreFollowedToTheFinalResponse) {
    LoopbackHttpServer server([&](const HttpRequestRecord& request) {
        if (request.target == "/final") {
            return TextReply("arrived");
        }
        return RedirectReply(request.target == "/start" ? "/middle" : "/final", 301);
    });
    InternetHandle session(test::OpenTestSession());
    DWORD error = 0;
    InternetHandle request(Open(session.get(), server.Url("/start"), 0, &error));
    ASSERT_TRUE(request);

    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "200");
    // The length of "arrived". The headers that can be queried are those of the last response, not
    // those of a redirect on the way.
    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_CONTENT_LENGTH), "7");
    std::string body;
    ASSERT_TRUE(test::ReadBody(request.get(), &body));
    EXPECT_EQ(body, "arrived");
    // One request each for /start, /middle and /final.
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(WinInetSecurityTest, EndlessRedirectsFail) {
    // Every path is answered with a redirect to /again, so the open can end only by giving up
    // after a limited number of hops.
    LoopbackHttpServer server([](const HttpRequestRecord&) { return RedirectReply("/again"); });
    InternetHandle session(test::OpenTestSession());
    DWORD error = 0;
    InternetHandle request(Open(session.get(), server.Url(), 0, &error));
    EXPECT_EQ(error, ERROR_HTTP_REDIRECT_FAILED);
}

}  // namespace
