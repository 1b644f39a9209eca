/*
 * Signs alice in at a complete local service and then stores or fetches her contact list through a
 * load-server poster. Each test first calls SignIn with the answers its two load servers are to
 * give, which creates the service, points the client at its login server and runs the sign-in job.
 * The poster then tries the servers in turn, and the test checks its final code and the log line
 * of each failed attempt.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/CNetworkBuddyListGet.h"
#include "commands/CNetworkBuddyListSend.h"
#include "commands/CNetworkLSCommand.h"
#include "net/CRsa.h"
#include "session/CNetworkSigninHive.h"
#include "session/CSnManager.h"
#include "tests/commands/LoadServerTest.h"
#include "tests/support/service/LocalService.h"

namespace {

// The contact-list requests of a signed-in alice through the load servers of the whole local service: its login
// server, then the one its logon hands out, each answering as its entry of "load_servers" says.
class LocalServiceListTest : public test::LoadServerTest {
protected:
    LocalServiceListTest() { m_client.SetResult("GetSnManager", std::make_shared<CSnManager>()); }

    // Signs alice in at a service whose configuration has these "load_servers".
    void SignIn(const std::string& loadServers) {
        // The text is left open after "load_servers", so the caller's JSON array and the closing
        // brace complete it.
        std::string config = R"({"network": "talvik", "dispatch_account": "dispatch",
            "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]}, {"name": "bob", "password": "b"}],
            "load_servers": )";
        config += loadServers;
        config += '}';
        m_local = test::LocalService::Create(config);
        ASSERT_TRUE(m_local);
        // Only the login server is known at this point; the second load server joins the list
        // through the logon.
        m_login.UseServers(test::TcpLocationOf(m_local->LoginAddress(), 0), std::nullopt);
        // The client gets the public key of this very service, made anew for each test.
        auto key = std::make_shared<Crypt::CRsa>();
        key->LoadPublicKeyString(m_local->LoginKeyText());
        m_client.SetResult("GetLoginServerKey", key);
        m_client.SetResult("GetLoginText", std::string("0cc175b9c0f1b6a831c399e269772661"));
        // Waiting for one completion in all means that nothing may have been posted before SignIn.
        const auto hive = std::make_shared<CNetworkSigninHive>(&m_client, true, false, "", Record());
        Post(hive);
        ASSERT_TRUE(WaitForCompletions(1));
        ASSERT_EQ(hive->GetResult(), 0) << hive->GetErrorText();
    }

    // The stored list can be an empty object, as the scripted servers answer by their entry.
    int StoreList() {
        return Run(commands::MakeLoadServerPoster<CNetworkBuddyListSend>(
            CNetworkBuddyListSendArgs(&m_client, std::make_shared<const std::string>("{}")), Record()));
    }

    std::unique_ptr<test::LocalService> m_local;
};

// An error text in the reply fails the attempt, and the poster tries the second server.
TEST_F(LocalServiceListTest, AStoreRefusedByTheFirstLoadServerSucceedsAtTheSecond) {
    SignIn(R"([{"set_buddy_list": {"error": "not stored"}}, {"set_buddy_list": {"status": "success"}}])");
    EXPECT_EQ(StoreList(), 0);
    EXPECT_EQ(Logged(L"BLSend - set_buddy_list response from server: 'not stored'"), 1u);
}

// The first server is reached but refuses, the second can't be connected to, so the code is the
// second's 8.
TEST_F(LocalServiceListTest, AStoreThatNoLoadServerTakesEndsWithTheCodeOfTheLast) {
    SignIn(R"([{"set_buddy_list": "refuse"}, "unreachable"])");
    EXPECT_EQ(StoreList(), 8);
    EXPECT_EQ(Logged(L"BLSend - Failed to receive set_buddy_list response from server"), 1u);
    EXPECT_EQ(Logged(L"BLSend - Can't connect to server"), 1u);
}

// The logon listed bob; the reply drops him and adds carol.
TEST_F(LocalServiceListTest, AFetchGivesTheListTheLoadServerWasGiven) {
    SignIn(R"([{"get_buddy_list": "refuse"}, {"get_buddy_list": {"contact_list": [{"name": "carol"}]}}])");
    // The poster is kept in a variable because the request that succeeded is asked for its text
    // after the run.
    const auto poster =
        commands::MakeLoadServerPoster<CNetworkBuddyListGet>(CNetworkBuddyListGetArgs(&m_client, "h"), Record());
    EXPECT_EQ(Run(poster), 0);
    ASSERT_TRUE(poster->GetFinishedRequest());
    EXPECT_EQ(poster->GetFinishedRequest()->GetResultText(), R"({"contact_list":[{"name":"carol"}]})");
}

}  // namespace
