/*
 * Runs CWebApiClient against a local HTTPS server and checks by tables how a web host and a link
 * are split. The fixture names that server as the web host in the login configuration, and a table
 * of bodies by path decides each answer. Tests swap bodies between calls to steer the client
 * through token, login, session check and logout. They then compare the returned links, the order
 * of requests with their sid, and the error lines in the client's log. The last test also follows
 * the token to the login server.
 */
#include "session/CWebApiClient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CAsyncExecutor.h"
#include "foundation/LogLevels.h"
#include "net/CNetworkDispatcher.h"
#include "net/CRsa.h"
#include "net/UrlEncode.h"
#include "platform/inet/WinInet.h"
#include "platform/kernel/VirtualClock.h"
#include "session/WebHostAddress.h"
#include "tests/net/SecureWebServer.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/support/LogSink.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::HttpReply;
using test::HttpRequestRecord;
using test::TextReply;

// The tests look for these values again: t0k3n is what the login signs and s1 is what a link or a
// later request carries.
constexpr const char* kTokenReply = R"({"code":"200","status":"OK","token":"t0k3n","nonce":"n1","sid":"s1"})";
// The status is in lower case here and "OK" in the login table, so the two together show that its
// case does not matter.
constexpr const char* kAccepted = R"({"code":"200","status":"ok"})";

// The web host's answers by path (the query left out); a path without one answers an empty 404.
class WebHostReplies {
public:
    // Replaces an earlier body for the path. The lock is shared with Answer, so a test can swap a
    // reply while the server is up.
    void Set(const std::string& path, const std::string& body) {
        const std::lock_guard lock(m_mutex);
        m_bodies[path] = body;
    }

    HttpReply Answer(const HttpRequestRecord& request) {
        const std::lock_guard lock(m_mutex);
        // Without a '?' find gives npos and substr keeps the whole target; "/user/login?sid=s1" is
        // looked up as "/user/login".
        const auto found = m_bodies.find(request.target.substr(0, request.target.find('?')));
        return found != m_bodies.end() ? TextReply(found->second) : TextReply("", 404);
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_bodies;
};

class WebApiClientTest : public test::LoginServiceTest {
protected:
    // By default each step of the sign-in succeeds, so a test replaces just the reply it is about.
    // The capitals and the trailing slash in the host make each test using it depend on the
    // normalising as well.
    WebApiClientTest() {
        UseWebHost("HTTPS://Web.Example/");
        m_replies.Set("/user/gettoken", kTokenReply);
        m_replies.Set("/user/login", kAccepted);
        m_replies.Set("/user/get/max/1", kAccepted);
        m_replies.Set("/user/logout", kAccepted);
    }

    void UseWebHost(const std::string& host) {
        // The host is pasted into the configuration text without escaping, giving for example
        // ,"web":"Web.Example", so it must hold no quote or backslash.
        m_login.UseServers(m_login.first.Location(), std::nullopt, R"(,"web":")" + host + '"');
    }

    // Takes the link by value because MakeAuthenticatedUrl edits it in place; a result equal to
    // the argument means that no sid was added.
    std::wstring Authenticated(CWebApiClient& api, std::wstring url) {
        api.MakeAuthenticatedUrl(url);
        return url;
    }

    // The web API's log lines so far, each an error under its tag.
    std::vector<std::wstring> WebApiLines() {
        std::vector<std::wstring> lines;
        for (const test::LogSink::Entry& entry : m_client.Log().Entries()) {
            if (entry.line.find(L"OAPI") != std::wstring::npos) {
                EXPECT_EQ(entry.level, kLogError);
                lines.push_back(entry.line);
            }
        }
        return lines;
    }

    // Exactly one line came after the first `before`, holding `text`; none when `text` is null.
    void ExpectLoggedSince(std::size_t before, const wchar_t* text) {
        const std::vector<std::wstring> lines = WebApiLines();
        if (text == nullptr) {
            EXPECT_EQ(lines.size(), before);
            return;
        }
        // The assert keeps back() off an empty vector. It leaves this helper only, so a calling
        // loop goes on with its next case.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(text), std::wstring::npos) << lines.back();
    }

    // The query stays in the text, so comparing the list checks the sid each request carried as
    // well as the order.
    std::vector<std::string> Targets() {
        std::vector<std::string> targets;
        for (const HttpRequestRecord& request : m_server->Requests()) {
            targets.push_back(request.method + " " + request.target);
        }
        return targets;
    }

    // Must stay declared before m_server, whose handler reads it: members are destroyed in reverse
    // order, so the server goes first.
    WebHostReplies m_replies;
    test::SecureWebServer m_server{[this](const HttpRequestRecord& request) { return m_replies.Answer(request); },
                                   {"web.example"}};
};

// Only an https scheme, in either case, makes the host secure; a bare host counts as plain HTTP.
// The host comes out in lower case, which lets it be compared with what LinkHost returns.
TEST(WebHostAddressTest, TheConfiguredHostLosesSchemeAndTrailingSlash) {
    const struct {
        const char* configured;
        const wchar_t* host;
        bool secure;
    } cases[] = {
        {"HTTPS://Web.Example/", L"web.example", true}, {"https://web.example", L"web.example", true},
        {"http://web.example/", L"web.example", false}, {"web.example", L"web.example", false},
        {"Web.Example/", L"web.example", false},        {"", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        const session::WebHostAddress address = session::ParseWebHost(c.configured);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.secure, c.secure);
    }
}

TEST(WebHostAddressTest, TheHostOfALinkIsWhatABrowserWouldReach) {
    const struct {
        const wchar_t* url;
        const wchar_t* host;
    } cases[] = {
        {L"https://Web.Example/account", L"web.example"},
        {L"http://web.example", L"web.example"},
        {L"https://web.example:8443/a?b=c", L"web.example"},
        {L"https://web.example?x=1", L"web.example"},
        {L"https://user:pw@web.example/", L"web.example"},
        {L"https://web.example@evil.example/", L"evil.example"},
        {L"https://evil.example\\@web.example/", L"evil.example"},
        {L"https://evil.example#@web.example/", L"evil.example"},
        {L"https://web.example.evil.example/", L"web.example.evil.example"},
        {L"https://[::1]:80/", L"[::1]"},
        {L"https://[::1/", L""},
        {L"ftp://web.example/", L""},
        {L"web.example/page", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
        EXPECT_EQ(session::LinkHost(c.url), c.host);
    }
}

// One client serves both links: the first costs a token and a login, the second just a session
// check with the sid already held. The host is matched without regard to case, yet the link keeps
// its own spelling.
TEST_F(WebApiClientTest, ALinkGetsTheSidAfterQuestionMarkOrAmpersand) {
    CWebApiClient api(&m_client);
    EXPECT_EQ(Authenticated(api, L"https://web.example/account"), L"https://web.example/account?sid=s1");
    EXPECT_EQ(Authenticated(api, L"https://WEB.example/a?tab=1"), L"https://WEB.example/a?tab=1&sid=s1");
    const std::vector<std::string> expected = {"GET /user/gettoken", "POST /user/login?sid=s1",
                                               "GET /user/get/max/1?sid=s1"};
    EXPECT_EQ(Targets(), expected);
}

TEST_F(WebApiClientTest, TheLoginPostsUserAndTheSignatureOfTheToken) {
    CWebApiClient api(&m_client);
    Authenticated(api, L"https://web.example/");
    const auto requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string form = requests[1].body;
    ASSERT_TRUE(form.starts_with("username=alice&signature="));
    // Signs the same five bytes of "t0k3n" again with alice's key. Comparing the results as text
    // relies on Sign giving equal output for equal input.
    const std::string signature = m_config.KeyOf("alice")->Sign("t0k3n", 5);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(form, "username=alice&signature=" + UrlEncode(signature));
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(WebApiClientTest, AFailedSessionCheckSignsInAgain) {
    CWebApiClient api(&m_client);
    Authenticated(api, L"https://web.example/");
    // Swapped after the first sign-in, so the second link meets a refused check of s1, then
    // fetches s2 and logs in with it.
    m_replies.Set("/user/get/max/1", R"({"code":"401"})");
    m_replies.Set("/user/gettoken", R"({"token":"t2","sid":"s2"})");
    EXPECT_EQ(Authenticated(api, L"https://web.example/"), L"https://web.example/?sid=s2");
    EXPECT_EQ(Targets().back(), "POST /user/login?sid=s2");
}

// The sid opens the user's account: no other host may see it, and a link of another host asks nothing.
TEST_F(WebApiClientTest, ALinkOfAnotherHostOrInThePlainStaysAsItIsWithoutARequest) {
    CWebApiClient api(&m_client);
    // The two plain http links name the right host but are left alone too, because the configured
    // host is an https one.
    for (const wchar_t* url :
         {L"https://evil.example/?x=1", L"https://web.example.evil.example/", L"https://web.example@evil.example/",
          L"https://evil.example\\@web.example/", L"ftp://web.example/", L"web.example/page", L"http://web.example/",
          L"HTTP://web.example/"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(url)));
        EXPECT_EQ(Authenticated(api, url), url);
    }
    EXPECT_EQ(m_server->RequestCount(), 0u);
    // This link costs the two sign-in requests. The foreign link after it adds none, not even a
    // session check, although the client now holds a sid.
    EXPECT_EQ(Authenticated(api, L"https://web.example/"), L"https://web.example/?sid=s1");
    EXPECT_EQ(Authenticated(api, L"https://evil.example/"), L"https://evil.example/");
    EXPECT_EQ(m_server->RequestCount(), 2u);
}

// A code that is missing, a number or followed by other characters is logged as 0, while "403" is
// logged as it stands. A missing status is accepted, but "denied" fails the login even with code
// 200. An empty body fails without a log line.
TEST_F(WebApiClientTest, ALoginIsAcceptedOnlyWithTheCode200AsText) {
    const struct {
        const char* reply;
        bool accepted;
        const wchar_t* logged;
    } cases[] = {
        {R"({"code":"200","status":"OK"})", true, nullptr},
        {R"({"code":"200"})", true, nullptr},
        {R"({"status":"OK"})", false, L"login code : 0"},
        {R"({"code":200,"status":"OK"})", false, L"login code : 0"},
        {R"({"code":"403","status":"OK"})", false, L"login code : 403"},
        {R"({"code":"200x"})", false, L"login code : 0"},
        {R"({"code":"200","status":"denied"})", false, L"login status : denied"},
        {R"({"code":"200",)", false, L"login: json parser failure ("},
        {R"(["code","200"])", false, L"login: json root type mismatch<6>"},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_replies.Set("/user/login", c.reply);
        // The log keeps growing over the loop, so each case counts only what came after this
        // point.
        const std::size_t before = WebApiLines().size();
        CWebApiClient api(&m_client);
        // Has to come before Login, which signs the token and sends the sid that this reply
        // brings.
        ASSERT_TRUE(api.GetToken());
        EXPECT_EQ(api.Login(), c.accepted);
        ExpectLoggedSince(before, c.logged);
    }
}

TEST_F(WebApiClientTest, AFailedLoginLeavesTheLinkAndForgetsTheSid) {
    m_replies.Set("/user/login", R"({"status":"OK"})");
    CWebApiClient api(&m_client);
    EXPECT_EQ(Authenticated(api, L"https://web.example/a"), L"https://web.example/a");
    // With an empty token reply the client still posts a login, and its bare "sid=" shows that s1
    // was not kept. No session check comes before it either.
    m_replies.Set("/user/gettoken", "");
    EXPECT_EQ(Authenticated(api, L"https://web.example/a"), L"https://web.example/a");
    const std::vector<std::string> expected = {"GET /user/gettoken", "POST /user/login?sid=s1", "GET /user/gettoken",
                                               "POST /user/login?sid="};
    EXPECT_EQ(Targets(), expected);
}

// GetToken succeeds whenever the reply parses as a JSON object, even if the token is a number. A
// bad code or status given as text is merely logged, and the numeric 500 not even that.
TEST_F(WebApiClientTest, TheTokenReplyIsReadWhateverItsCodeAndStatus) {
    const struct {
        const char* reply;
        bool read;
        const wchar_t* logged;
    } cases[] = {
        {R"({"code":500,"status":"OK","token":"t","sid":"s"})", true, nullptr},
        {R"({"code":"500","token":"t","sid":"s"})", true, L"gettoken code : 500"},
        {R"({"status":"busy","token":"t","sid":"s"})", true, L"gettoken status : busy"},
        {R"({"token":1,"sid":"s"})", true, nullptr},
        {"{\"sid\":\"s\"", false, L"gettoken: json parser failure ("},
        {"\"sid\"", false, L"gettoken: json root type failure<4>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_replies.Set("/user/gettoken", c.reply);
        const std::size_t before = WebApiLines().size();
        CWebApiClient api(&m_client);
        EXPECT_EQ(api.GetToken(), c.read);
        ExpectLoggedSince(before, c.logged);
    }
}

TEST_F(WebApiClientTest, TheSessionCheckNeedsTheCode200AsText) {
    const struct {
        const char* reply;
        bool valid;
    } cases[] = {
        {R"({"code":"200"})", true}, {R"({"code":200})", false}, {R"({"code":"401"})", false},
        {R"({"sid":"s1"})", false},  {R"(["200"])", false},      {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_replies.Set("/user/get/max/1", c.reply);
        // The new client has never signed in, so the reply alone decides the result.
        CWebApiClient api(&m_client);
        EXPECT_EQ(api.CheckSession(), c.valid);
    }
    // A refused or unreadable session check is no error for the log, unlike the same replies to a
    // login.
    EXPECT_EQ(Logged(L"OAPI"), 0u);
}

TEST_F(WebApiClientTest, AUserChangeLogsOutWithTheOldSidFirst) {
    CWebApiClient api(&m_client);
    Authenticated(api, L"https://web.example/");
    // The same user in other letters is no change: the count stays at the two sign-in requests.
    m_client.SetResult("GetUsername", std::string("ALICE"));
    api.OnUserChanged();
    EXPECT_EQ(m_server->RequestCount(), 2u);

    m_client.SetResult("GetUsername", std::string("bob"));
    // Even a refused logout drops the sid: the extra Logout below sends nothing, and the next link
    // starts with a new token instead of a session check.
    m_replies.Set("/user/logout", R"({"code":"500","status":"gone"})");
    api.OnUserChanged();
    api.Logout();
    m_replies.Set("/user/gettoken", R"({"token":"t2","sid":"s2"})");
    EXPECT_EQ(Authenticated(api, L"https://web.example/"), L"https://web.example/?sid=s2");

    const auto requests = m_server->Requests();
    // Two requests for alice's sign-in, one logout with s1 and two for bob's sign-in.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[2].target, "/user/logout?sid=s1");
    EXPECT_EQ(requests[3].target, "/user/gettoken");
    EXPECT_TRUE(requests[4].body.starts_with("username=bob&"));
    EXPECT_EQ(Logged(L"logout code : 500"), 1u);
    EXPECT_EQ(Logged(L"logout status : gone"), 1u);
}

TEST_F(WebApiClientTest, AHostWithoutSchemeIsReachedOverHttpOnPort80) {
    UseWebHost("Web.Example");
    test::LoopbackHttpServer plain([this](const HttpRequestRecord& request) { return m_replies.Answer(request); });
    // Leads port 80 of web.example to the local plain server. The two request counts then prove
    // that nothing went over HTTPS.
    plat::ScopedHttpRoutes routes;
    routes.Add("web.example", plat::INTERNET_DEFAULT_HTTP_PORT, "127.0.0.1", plain.Port());
    CWebApiClient api(&m_client);
    EXPECT_EQ(Authenticated(api, L"http://web.example/x"), L"http://web.example/x?sid=s1");
    EXPECT_EQ(plain.RequestCount(), 2u);
    EXPECT_EQ(m_server->RequestCount(), 0u);
}

// The login server hears of the token too, signed with alice's key, through the network job runner.
TEST_F(WebApiClientTest, TheLoginPostsTheTokenVerificationJob) {
    plat::ScopedVirtualClock clock;
    ASYNC::CAsyncExecutor executor(m_client.GetLog());
    const auto runner = std::make_shared<CNetworkDispatcher>();
    // Set before the sign-in, so that the login finds a dispatcher to take its job. The job is
    // carried out only once the executor runs below.
    m_client.SetResult("GetDispatcher", runner);
    CWebApiClient api(&m_client);
    Authenticated(api, L"https://web.example/");

    executor.Post(runner);
    ASSERT_TRUE(executor.Start());
    EXPECT_TRUE(test::RunUntil(
        *clock, [&] { return m_login.first.Tokens().size() == 1; }, 60000));
    // The runner is told to exit before the wait for an idle executor, and the executor is stopped
    // only after that.
    runner->SetExiting();
    EXPECT_TRUE(test::RunUntil(
        *clock, [&] { return executor.IsIdle(); }, 10000));
    executor.Stop(true);

    const auto tokens = m_login.first.Tokens();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].userName, "alice");
    EXPECT_EQ(tokens[0].token, "t0k3n");
    EXPECT_TRUE(
        m_config.KeyOf("alice")->VerifyData("t0k3n", 5, tokens[0].signature.data(), tokens[0].signature.size()));
}

}  // namespace
