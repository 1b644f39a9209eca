/*
 * Checks the text of status updates and kicks and how these jobs end when the supernode accepts,
 * refuses or stays silent. The fixture starts the link before each test, which then builds a job
 * on the shared client and link. A test reads the body straight from the job, or runs the job to
 * its end and compares its state with the requests the service recorded. The answer and the sender
 * set on m_commands decide what a run meets, so both must be set before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "net/CRsa.h"
#include "session/CNetworkStatusKick.h"
#include "session/CNetworkStatusUpdate.h"
#include "tests/session/SessionJobTest.h"

namespace {

using StatusAnswer = test::SupernodeCommands::StatusAnswer;

// Status updates through the link's UDP path to the current supernode, which answers in the name of the dispatch
// account the controller knows.
class StatusUpdateTest : public test::SessionJobTest {
protected:
    StatusUpdateTest() {
        SetOwn({"127.0.0.1:40000 20"});
        auto dispatch = m_list->NewBuddy(L"dispatch");
        dispatch->SetPublicKey(m_login.config.KeyOf("dispatch"));
        std::lock_guard lock(m_mutex);
        m_dispatchAccount = dispatch;
    }

    void SetUp() override {
        ASSERT_TRUE(StartLink());
        MakeUdpReliable();
    }

    // Runs the job to its end, as a maker that needs it sent does.
    void RunToCompletion(CNetworkStatusUpdate& job) {
        OnLayer([&job] { job.RunToCompletion(); });
    }
    // Gives a null value when nothing was recorded, so a failed test compares empty text instead
    // of reading the back of an empty list.
    Json::Value LastUpdate() const {
        const auto updates = Requests("status_update");
        return updates.empty() ? Json::Value() : test::BodyOf(updates.back());
    }
};

// The whole text is compared, so the order of the members counts as well. Status 4 comes out as
// "away", the flags 0x8000 as decimal 32768, and the quotes and the closing backslash of the
// message are escaped.
TEST_F(StatusUpdateTest, TheBodyIsWrittenMemberByMemberWithoutLocations) {
    m_client.SetResult("GetProtocolVersion", 3);
    m_client.SetResult("GetClientFeatureFlags", 0x8000);
    m_client.SetResult("GetDeviceFlags", 2);
    m_client.SetResult("GetConnectionRank", 7);
    m_client.SetResult("IsGatewayMode", true);
    const CNetworkStatusUpdate update(&m_client, m_link, CStatusRecord{LR"(at "home"\)", 4});
    EXPECT_EQ(update.GetBody(),
              R"({"command":"status_update","status_message":"at \"home\"\\","status":"away",)"
              R"("platform":["desktop","windows","radio gateway"],"codec":["opus","speex","amr"],"v":3,"f":32768,)"
              R"("df":2,"images":true,"cr":7,"public_key":")" +
                  JsonEscapedString(m_login.config.KeyOf("alice")->ExportPublicKey(true).c_str()) +
                  R"(","language":""})");
}

// Status 0 is the offline one: a cancel before the run leaves it unfinished, and it counts as
// reached although the service never answers.
TEST_F(StatusUpdateTest, AnOfflineUpdateFinishesWhenSentAndIgnoresCancel) {
    m_commands.SetStatusAnswer(StatusAnswer::Silence);
    CNetworkStatusUpdate update(&m_client, m_link, CStatusRecord{L"", 0});
    update.Cancel();
    EXPECT_FALSE(update.IsDone());
    RunToCompletion(update);
    EXPECT_TRUE(update.IsReached());
    // Sending alone finishes the job, so the service may not have recorded the request yet when
    // the run returns.
    ASSERT_TRUE(m_service.WaitUntil([&] { return Requests("status_update").size() == 1; }));
    EXPECT_EQ(LastUpdate()["status"].asString(), "offline");
    EXPECT_FALSE(LastUpdate().isMember("location"));
}

// The same call that leaves status 0 unfinished ends status 2 at once, without a run.
TEST_F(StatusUpdateTest, AnOrdinaryUpdateCanBeCancelled) {
    CNetworkStatusUpdate update(&m_client, m_link, CStatusRecord{L"", 2});
    update.Cancel();
    EXPECT_TRUE(update.IsDone());
}

TEST_F(StatusUpdateTest, OnlyASuccessFromTheDispatchAccountWithoutUsersOnlineIsAccepted) {
    // Name and key of the sender are set apart, so the last row can keep the name "dispatch" and
    // sign with bob's key. Only the match of both is accepted.
    const struct {
        const char* name;
        StatusAnswer answer;
        const char* sender;
        const char* signer;
        bool accepted;
    } cases[] = {
        {"success", StatusAnswer::Success, "dispatch", "dispatch", true},
        {"in capitals", StatusAnswer::SuccessInCapitals, "dispatch", "dispatch", true},
        {"users online", StatusAnswer::UsersOnline, "dispatch", "dispatch", false},
        {"error", StatusAnswer::Error, "dispatch", "dispatch", false},
        {"another account", StatusAnswer::Success, "bob", "bob", false},
        {"the dispatch account's name with another key", StatusAnswer::Success, "dispatch", "bob", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_commands.SetStatusAnswer(c.answer);
        m_commands.SetSender({c.sender, m_login.config.KeyOf(c.signer)});
        CNetworkStatusUpdate update(&m_client, m_link, CStatusRecord{L"", 2});
        RunToCompletion(update);
        // A refused answer ends the job too; IsReached alone tells the rows apart.
        EXPECT_TRUE(update.IsDone());
        EXPECT_EQ(update.IsReached(), c.accepted);
    }
}

// The limit itself is not above ten: the first row has ranks 10 and 3 and redirects nobody, the
// second drops its 10 and keeps 30 and 11. A location given without a protocol is written with
// "UDP" in front.
TEST_F(StatusUpdateTest, AKickRedirectsOnlyTheInstancesRankedAboveTen) {
    m_client.SetResult("GetUsername", std::string(R"(al"ice)"));
    const struct {
        std::vector<std::string> old;
        const char* redirect;
        std::size_t logged;
    } cases[] = {
        {{"127.0.0.1:45000 10", "TCP 127.0.0.1:45001 3"}, R"("redirect_to":[])", 0},
        {{"127.0.0.1:45000 10", "TCP 127.0.0.1:45001 30", "127.0.0.1:45002 11"},
         R"("redirect_to":["TCP 127.0.0.1:45001 30","UDP 127.0.0.1:45002 11"])",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirect);
        std::vector<CNetworkLocation> old;
        for (const std::string& text : c.old) {
            CNetworkLocation location;
            ASSERT_TRUE(ParseLocation(location, text, nullptr));
            old.push_back(location);
        }
        // The log keeps growing over the rows, so only the difference counts. It is taken before
        // the run, as the line is written by the time the body can be read.
        const std::size_t before = Logged(L"Sending kick to");
        CNetworkStatusKick kick(&m_client, m_link, CStatusRecord{L"", 2}, old);
        const std::string& body = kick.GetBody();
        EXPECT_NE(body.find(std::string(R"("location":["127.0.0.1:40000"],)")), std::string::npos) << body;
        // The closing brace in the search text also pins redirect_to as the last member.
        EXPECT_NE(body.find(std::string(R"("username":"al\"ice",)") + c.redirect + "}"), std::string::npos) << body;
        EXPECT_EQ(Logged(L"Sending kick to") - before, c.logged);
        RunToCompletion(kick);
        EXPECT_TRUE(kick.IsReached());
    }
    // One request for each row: a kick travels under the command status_update too.
    ASSERT_TRUE(m_service.WaitUntil([&] { return Requests("status_update").size() == 2; }));
}

}  // namespace
