/*
 * Records what the analytics client posts to a local TLS server and compares the complete bodies
 * in order. A session starts with a pageview of "/" and closes with the same pageview marked
 * sc=end; its parameters are put in front of each hit sent while it is open. Most tests keep the
 * client in an inner block, because its destructor ends an open session and sends what is queued.
 * Hits are read after that block.
 */
#include "net/CGoogleAnalyticsApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/UrlEncode.h"
#include "tests/net/SecureWebServer.h"
#include "tests/net/TestProxySettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

using test::HttpRequestRecord;
using test::TextReply;

namespace {

constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko";

std::string Md5Of(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        test::ClearProxyEnvironment();
        m_client.SetResult("GetDeviceId", std::string("device-1"));
        m_client.SetResult("GetUsername", std::string("alice"));
        // Settings without a proxy, so hits go straight to the server; the proxy test replaces
        // them.
        m_client.SetResult("GetSettings", std::make_shared<CUserSettingsWin32>(nullptr, L"", L""));
        m_settings.analyticsHost = "analytics.example";
        m_settings.analyticsTrackingId = "UA-1";
    }

    // The parameters of every hit of alice's session.
    static std::string Session(const std::string& user = "alice") {
        // Device and user appear as MD5 sums over a fixed prefix and the name, never in clear. The
        // version is url-encoded as the client does it, so the expectation follows the build.
        return "v=1&tid=UA-1&aip=1&ds=app&cid=" + Md5Of("qmx.device-1") + "&uid=" + Md5Of("pwrk." + user) +
               "&an=talvik&av=" + UrlEncode(WideToUtf8(GetModuleVersionString(false)));
    }

    std::vector<std::string> Hits(std::size_t count) {
        // Waits for at least this many requests but returns whatever has arrived, so a surplus hit
        // makes the comparison fail too.
        EXPECT_TRUE(m_server->WaitForRequests(count));
        std::vector<std::string> hits;
        for (const HttpRequestRecord& request : m_server->Requests()) {
            EXPECT_EQ(request.target, "/collect");
            EXPECT_EQ(request.Header("User-Agent"), kUserAgent);
            hits.push_back(request.body);
        }
        return hits;
    }

    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
    WebServiceSettings m_settings;
    test::SecureWebServer m_server{[](const HttpRequestRecord&) { return TextReply(""); }, {"analytics.example"}};
};

TEST_F(AnalyticsTest, TheHitsOfASessionGoOutInOrderAndTheLastEndsIt) {
    {
        // EndSession is not called in this block: the last expected hit comes from the destructor.
        CGoogleAnalyticsApi analytics(&m_client, m_settings);
        analytics.StartSession();
        analytics.TrackPageview("/contacts list");
        analytics.TrackEvent("ptt", "press", "", 0);
        analytics.TrackEvent("ptt", "press & hold", "channel A", 3);
        analytics.TrackException("bad thing", true);
        analytics.TrackException("small thing", false);
    }

    const std::string session = Session();
    // Optional fields are left out: the event with an empty label and value 0 has neither el nor
    // ev, while "channel A" and 3 give "&el=channel+A&ev=3". Spaces become plus signs and "&"
    // becomes %26, so a value cannot split the body.
    const std::vector<std::string> expected = {
        session + "&t=pageview&dp=%2F",
        session + "&t=pageview&dp=%2Fcontacts+list",
        session + "&t=event&ec=ptt&ea=press&ni=1",
        session + "&t=event&ec=ptt&ea=press+%26+hold&el=channel+A&ev=3&ni=1",
        session + "&t=exception&exd=bad+thing&exf=1",
        session + "&t=exception&exd=small+thing&exf=0",
        session + "&sc=end&t=pageview&dp=%2F",
    };
    EXPECT_EQ(Hits(expected.size()), expected);
}

TEST_F(AnalyticsTest, WithoutASessionOnlyEventsAndExceptionsAreSent) {
    {
        CGoogleAnalyticsApi analytics(&m_client, m_settings);
        // A pageview and an end without an open session are dropped, so the first expected hit is
        // the event.
        analytics.TrackPageview("/");
        analytics.EndSession();
        analytics.TrackEvent("app", "start", "", -1);
        analytics.StartSession();
        analytics.EndSession();
        analytics.TrackException("after", false);
    }

    // Hits outside a session have no parameters in front and begin with "&". The value -1 is
    // omitted, as 0 is.
    const std::vector<std::string> expected = {
        "&t=event&ec=app&ea=start&ni=1",
        Session() + "&t=pageview&dp=%2F",
        Session() + "&sc=end&t=pageview&dp=%2F",
        "&t=exception&exd=after&exf=0",
    };
    EXPECT_EQ(Hits(expected.size()), expected);
}

// The analytics client has drained its queue when it is gone: whatever it was to send was sent by then.
TEST_F(AnalyticsTest, WithoutAHostOrATrackingIdNothingIsSent) {
    // Host and tracking id are both required; each entry lacks at least one of them.
    const WebServiceSettings unconfigured[] = {{"", "", "UA-1"}, {"", "analytics.example", ""}, {}};
    for (const WebServiceSettings& settings : unconfigured) {
        CGoogleAnalyticsApi analytics(&m_client, settings);
        analytics.StartSession();
        analytics.TrackEvent("app", "start", "", 1);
        analytics.TrackException("after", false);
    }
    EXPECT_EQ(m_server->RequestCount(), 0u);
}

TEST_F(AnalyticsTest, ASecondStartEndsTheOpenSessionFirst) {
    {
        CGoogleAnalyticsApi analytics(&m_client, m_settings);
        analytics.StartSession();
        // The user changes while alice's session is open. Its closing hit must still carry her id,
        // so the parameters are those fixed at the start of the session.
        m_client.SetResult("GetUsername", std::string("bob"));
        analytics.StartSession();
    }

    const std::string bob = Session("bob");
    const std::vector<std::string> expected = {
        Session() + "&t=pageview&dp=%2F",
        Session() + "&sc=end&t=pageview&dp=%2F",
        bob + "&t=pageview&dp=%2F",
        bob + "&sc=end&t=pageview&dp=%2F",
    };
    EXPECT_EQ(Hits(expected.size()), expected);
}

TEST_F(AnalyticsTest, ThroughAProxyTheHitsCarryTheUserAgent) {
    test::TempFolder folder;
    const auto tinyproxy = test::StartTinyproxy(folder);
    // The test depends on an installed program, so it is skipped and not failed where that is
    // absent.
    if (!tinyproxy || !tinyproxy->IsRunning()) {
        GTEST_SKIP() << "tinyproxy is not installed";
    }
    m_client.SetResult("GetSettings", test::ProxySettings(tinyproxy->ServerText(), false));
    {
        CGoogleAnalyticsApi analytics(&m_client, m_settings);
        analytics.StartSession();
    }

    const std::string session =
        Session() + "&ua=Mozilla%2F5.0+%28Windows+NT+10.0%3B+Trident%2F7.0%3B+rv%3A11.0%29+like+Gecko";
    const std::vector<std::string> expected = {
        session + "&t=pageview&dp=%2F",
        session + "&sc=end&t=pageview&dp=%2F",
    };
    EXPECT_EQ(Hits(expected.size()), expected);
}

TEST(AnalyticsUserAgent, ComesFromTheSystemInformation) {
    EXPECT_EQ(CGoogleAnalyticsApi::BuildUserAgent(), kUserAgent);
    // The prefix is joined to the text before hashing, which is the form Session() relies on.
    EXPECT_EQ(CGoogleAnalyticsApi::HashWithPrefix("qmx.", "device-1"), Md5Of("qmx.device-1"));
}

}  // namespace
