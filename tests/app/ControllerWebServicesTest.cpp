#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/system/Process.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/net/SecureWebServer.h"

namespace test {
namespace {

// The service's web host, reached over https; it hands out the sid "s1" and accepts every login and check. While
// `hold` is set it keeps the token's answer until the test releases it.
class ControllerWebLinksTest : public ServiceControllerFixture {
protected:
    ControllerWebLinksTest() : ServiceControllerFixture(kListingAccounts, R"(,"web":"https://web.example/")") {}
    // No link may reach the desktop's handler once the recorder is gone.
    ~ControllerWebLinksTest() override { ReleaseController(); }

    void SignIn() {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
    }

    // The links handed to the desktop's handler so far.
    std::vector<std::string> Opened() const {
        std::vector<std::string> links;
        for (const auto& argv : m_opened.Started()) {
            links.push_back(argv.back());
        }
        return links;
    }

    bool RunUntilOpened(std::size_t count) {
        return RunUntilState([&] { return Opened().size() >= count; });
    }

    HttpReply Answer(const HttpRequestRecord& request) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path == "/user/gettoken") {
            HttpReply reply = TextReply(R"({"code":"200","status":"OK","token":"t0k3n","sid":"s1"})");
            reply.mode = hold ? HttpReply::Mode::Hold : HttpReply::Mode::Normal;
            return reply;
        }
        return TextReply(R"({"code":"200","status":"OK"})");
    }

    std::atomic<bool> hold{false};
    plat::ScopedProcessRecorder m_opened;
    SecureWebServer m_web{[this](const HttpRequestRecord& request) { return Answer(request); }, {"web.example"}};
};

TEST_F(ControllerWebLinksTest, OnlyAnHttpsLinkOfTheServicesWebHostGetsTheSessionId) {
    SignIn();
    const struct {
        const wchar_t* link;
        const char* opened;
    } cases[] = {
        {L"https://web.example/account", "https://web.example/account?sid=s1"},
        {L"https://WEB.example/a?tab=1", "https://WEB.example/a?tab=1&sid=s1"},
        {L"http://web.example/account", "http://web.example/account"},
        {L"https://evil.example/account", "https://evil.example/account"},
        {L"https://web.example.evil.example/", "https://web.example.evil.example/"},
        {L"https://web.example@evil.example/", "https://web.example@evil.example/"},
    };
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        m_controller->OpenLink(c.link);
        ASSERT_TRUE(RunUntilOpened(++count));
        EXPECT_EQ(Opened().back(), c.opened);
    }
    // The sid was asked for once, at the first link of the web host, and checked at the second.
    EXPECT_EQ(m_web->RequestCount(), 3u);
}

TEST_F(ControllerWebLinksTest, AForeignLinkAsksTheWebHostNothing) {
    SignIn();
    m_controller->OpenLink(L"https://evil.example/?x=1");
    ASSERT_TRUE(RunUntilOpened(1));
    EXPECT_EQ(Opened().back(), "https://evil.example/?x=1");
    EXPECT_EQ(m_web->RequestCount(), 0u);
}

// The web host is asked on the network job runner, never on the caller's thread: were it asked there, the call would
// wait for ever for the answer that only this thread's release lets the host give.
TEST_F(ControllerWebLinksTest, OpenLinkReturnsWhileTheWebHostHoldsItsAnswer) {
    SignIn();
    hold = true;
    m_controller->OpenLink(L"https://web.example/account");
    EXPECT_TRUE(Opened().empty());
    m_web->ReleaseStalls();
    ASSERT_TRUE(RunUntilOpened(1));
    EXPECT_EQ(Opened().back(), "https://web.example/account?sid=s1");
}

class ControllerAnalyticsTest : public ServiceControllerFixture {
protected:
    ControllerAnalyticsTest()
        : ServiceControllerFixture(kListingAccounts, R"(,"analytics":"analytics.example","analytics_id":"UA-7")") {}
    // The last hits go out while the analytics host still answers.
    ~ControllerAnalyticsTest() override { ReleaseController(); }

    // Whether a hit of the session ends with `hit`; other parts of the program report their events too.
    bool Sent(const std::string& hit) {
        return RunUntilState([&] {
            for (const HttpRequestRecord& request : m_analytics->Requests()) {
                if (request.body.starts_with("v=1&tid=UA-7&") && request.body.ends_with(hit)) {
                    return true;
                }
            }
            return false;
        });
    }

    SecureWebServer m_analytics{[](const HttpRequestRecord&) { return TextReply(""); }, {"analytics.example"}};
};

// The sign-in opens the user's analytics session, whose hits carry the configured tracking id.
TEST_F(ControllerAnalyticsTest, EventsAndExceptionsGoToTheConfiguredAnalyticsHost) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    m_controller->TrackEvent("Test", "Tracked", "", 3);
    m_controller->TrackException("disk full", false);
    EXPECT_TRUE(Sent("&t=event&ec=Test&ea=Tracked&ev=3&ni=1"));
    EXPECT_TRUE(Sent("&t=exception&exd=disk+full&exf=0"));
}

}  // namespace
}  // namespace test
