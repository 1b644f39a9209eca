/*
 * Runs the commands that create, extend, rename and leave an ad-hoc conversation, and the one that
 * fetches the conversation list, against test servers. The fixture starts with conversation c1 in
 * the contact list, and its helpers build a command, post it and wait for its end. A test sets the
 * server's reply first, then posts, then compares the result code with the conversation list, the
 * calls counted on the client, the recorded events and the log. The four editing commands go to
 * the supernode, over the link once StartSession() has run, while the list is asked of the login
 * servers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CNetworkAdHocCreate.h"
#include "commands/CNetworkAdHocInviteUsers.h"
#include "commands/CNetworkAdHocLeave.h"
#include "commands/CNetworkAdHocRename.h"
#include "commands/CNetworkAdhocsGet.h"
#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "tests/commands/LoadServerTest.h"
#include "tests/support/TestKeys.h"

namespace {

using test::ServiceMessage;

constexpr const char* kCreate = "create_conversation";
constexpr const char* kInvite = "add_to_conversation";
constexpr const char* kRename = "rename_conversation";
constexpr const char* kLeave = "leave_conversation";
constexpr const char* kList = "get_conversation_list";

// The ad-hoc commands of a signed-in alice: the supernode answers them in the dispatch account's name and opens
// what is enciphered for that account; the history's channel events are recorded.
class AdHocCommandsTest : public test::LoadServerTest {
protected:
    struct Event {
        std::string key;
        int code;
    };

    AdHocCommandsTest() {
        m_service.Host().SetBodyKey(m_config.KeyOf("dispatch"));
        // The lock keeps this append apart from the copy made in Events(), whichever thread runs
        // the command.
        m_services.addChannelEvent = [this](const std::shared_ptr<BUDDY_::CItem>& item, int code) {
            std::lock_guard lock(m_eventMutex);
            m_events.push_back({item->GetKey(), code});
        };
        Conversations().UpdateFromJson(
            test::ParsedJson(R"({"id":"c1","conversation_name":"Team","participants":["bob"]})"));
        // The commands are given this same object, so a test reads their effect on the
        // conversation through m_team.
        m_team = Conversations().FindByKey("c1");
    }

    BUDDY_::CAdHocList& Conversations() { return m_list->GetAdHocList(); }
    // Returns a copy, so that a test can index and count the events without holding the lock.
    std::vector<Event> Events() {
        std::lock_guard lock(m_eventMutex);
        return m_events;
    }

    // Posts `job` and waits for its end, the clock keeping pace with the supernode; its code.
    int RunCommand(const std::shared_ptr<CNetworkJobWithCB>& job) {
        Post(job);
        // EXPECT_TRUE, because the ASSERT macros cannot be used in a function that returns a
        // value. After a failed wait the result is still read, but the test is already marked as
        // failed.
        EXPECT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        return job->GetResult();
    }
    std::shared_ptr<CNetworkAdHocCreate> Create(const std::wstring& name = L"Ops") {
        return std::make_shared<CNetworkAdHocCreate>(&m_client, Users(), name, m_services, Record());
    }
    // The second name holds a quote and a slash, so each body built from these users also
    // exercises the escaping.
    std::vector<std::shared_ptr<BUDDY_::CItem>> Users() { return {m_bob, m_quoted}; }

    std::shared_ptr<CNetworkAdhocsGet> ListFrom(const CNetworkLocation& server) {
        CNetworkMessageArgs args(&m_client);
        args.SetAddress(server);
        return std::make_shared<CNetworkAdhocsGet>(args, Record());
    }

    test::ContactCommands m_adHoc{m_service.Host(), m_config, {kCreate, kInvite, kRename, kLeave}};
    commands::Services m_services;
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CBuddy> m_quoted = m_list->NewBuddy(L"a\"b/c");
    std::shared_ptr<BUDDY_::CAdHoc> m_team;

private:
    std::mutex m_eventMutex;
    std::vector<Event> m_events;
};

TEST_F(AdHocCommandsTest, EveryBodyIsWrittenMemberByMemberWithItsTextsEscaped) {
    // No session is started, as nothing is posted: GetBody() is called on the fresh command. The
    // texts are compared literally, so the order of the members counts, and so does writing "/" as
    // "\/", which a comparison of parsed JSON would not notice.
    const struct {
        std::string body;
        std::string expected;
    } cases[] = {
        {Create(L"Ops \"1\"")->GetBody(),
         R"({"command":"create_conversation","conversation_name":"Ops \"1\"","users":["bob","a\"b\/c"]})"},
        {CNetworkAdHocInviteUsers(&m_client, m_team, Users(), nullptr).GetBody(),
         R"({"command":"add_to_conversation","id":"c1","users":["bob","a\"b\/c"]})"},
        {CNetworkAdHocRename(&m_client, m_team, L"a/b", nullptr).GetBody(),
         R"({"command":"rename_conversation","id":"c1","conversation_name":"a\/b"})"},
        {CNetworkAdHocLeave(&m_client, m_team, m_services, nullptr).GetBody(),
         R"({"command":"leave_conversation","id":"c1"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.body, c.expected);
    }
}

TEST_F(AdHocCommandsTest, EveryCommandFinishesWithTheCodeOfItsStatusAndChangesNothingOnAFailure) {
    StartSession();
    // A textual status gives its code whatever its case, and any text not known gives 1; both log
    // one failure line. A reply with no textual status, such as the number 0, an array or no JSON
    // at all, also gives 1 but logs nothing. The id c7 and stamp 99 in two rows are bait: the
    // checks after the loops would find them if a failed reply were applied.
    const struct {
        std::string reply;
        int code;
        std::size_t failureLines;
    } cases[] = {
        {R"({"status":"No Permission"})", 25, 1},
        {R"({"status":"not found"})", 22, 1},
        {R"({"status":"INVALID USERNAME"})", 4, 1},
        {R"({"status":"refused","id":"c7","cts":99})", 1, 1},
        {R"({"id":"c7","cts":99})", 1, 0},
        {R"({"status":0})", 1, 0},
        {"this is no JSON", 1, 0},
        {R"(["success"])", 1, 0},
    };
    for (const char* command : {kCreate, kInvite, kRename, kLeave}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.reply);
            m_adHoc.SetReply(command, c.reply);
            // The log grows over all 32 runs, four commands with eight replies each, so only the
            // difference counts. The prefix names the create command, yet it is expected for all
            // four commands.
            const std::size_t lines = Logged(L"CNetworkAdHocCreate failure: err msg ");
            std::shared_ptr<CNetworkJobWithCB> job;
            // One side is made a std::string so that the texts are compared and not the pointers.
            if (command == std::string(kCreate)) {
                job = Create();
            } else if (command == std::string(kInvite)) {
                job = std::make_shared<CNetworkAdHocInviteUsers>(&m_client, m_team, Users(), Record());
            } else if (command == std::string(kRename)) {
                job = std::make_shared<CNetworkAdHocRename>(&m_client, m_team, L"New", Record());
            } else {
                job = std::make_shared<CNetworkAdHocLeave>(&m_client, m_team, m_services, Record());
            }
            EXPECT_EQ(RunCommand(job), c.code);
            EXPECT_EQ(Logged(L"CNetworkAdHocCreate failure: err msg ") - lines, c.failureLines);
        }
    }
    // One line from each of the four commands, with the status in the supernode's own spelling.
    EXPECT_EQ(Logged(L"CNetworkAdHocCreate failure: err msg No Permission"), 4u);
    EXPECT_EQ(Conversations().GetTimestamp(), 0);
    ASSERT_NE(Conversations().FindByKey("c1"), nullptr);
    EXPECT_EQ(Conversations().FindByKey("c7"), nullptr);
    EXPECT_EQ(m_team->GetDisplayName(), L"Team");
    EXPECT_TRUE(Events().empty());
    // Both counts are unsigned, so a sum of 0 means that neither call was made.
    EXPECT_EQ(m_client.Calls("RemoveContact") + m_client.Calls("ConnectChannel"), 0u);
}

TEST_F(AdHocCommandsTest, ASilentSupernodeFailsTheCommandAfterItsReplyTime) {
    StartSession();
    m_adHoc.StaySilent(kCreate);
    const std::uint64_t start = Now();
    Post(Create());
    // The condition makes sure that the supernode holds the request, so what is outwaited is the
    // missing reply and not the sending. Moving on by 50001 goes well past the 30000 checked
    // below.
    ASSERT_TRUE(OutwaitSilence([&] { return !Requests(kCreate).empty(); }, 50001));
    EXPECT_EQ(Completions().back().code, 1);
    // Only a lower bound: the completion's tick must lie more than 30000 after the posting.
    EXPECT_GT(Completions().back().tick - start, 30000u);
    EXPECT_EQ(Conversations().FindByKey("c7"), nullptr);
}

TEST_F(AdHocCommandsTest, ACreatedConversationIsAddedConnectedAndRecordedOnce) {
    StartSession();
    m_adHoc.SetReply(kCreate, R"({"status":"success","id":"c7","conversation_name":"Ops","cts":42})");
    EXPECT_EQ(RunCommand(Create()), 0);
    // The object held in the list. The client calls below must carry this very pointer, since an
    // equal copy would fail the comparisons.
    const auto made = Conversations().FindByKey("c7");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDisplayName(), L"Ops");
    EXPECT_EQ(Conversations().GetTimestamp(), 42);
    EXPECT_TRUE(made->IsConnected());
    EXPECT_TRUE(made->IsConnectRequested());
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("OnContactUpdated")), made);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("RefreshItemViews")), made);
    const auto [connected, connect, hash] =
        m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool, std::string>("ConnectChannel");
    EXPECT_EQ(connected, made);
    EXPECT_TRUE(connect);
    EXPECT_EQ(hash, "");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].key, "c7");
    // A creation is recorded with code 17; the leave test below expects 18.
    EXPECT_EQ(Events()[0].code, 17);

    // A conversation already held, and a reply without "id", succeed and change nothing.
    for (const std::string reply : {R"({"status":"success","id":"c7","conversation_name":"Other","cts":50})",
                                    R"({"status":"success","conversation_name":"Other","cts":50})"}) {
        SCOPED_TRACE(reply);
        m_adHoc.SetReply(kCreate, reply);
        EXPECT_EQ(RunCommand(Create()), 0);
        // The replies carry the stamp 50 and the name "Other", so 42 and "Ops" show that neither
        // was taken over. The counts below are totals since the start of the test and therefore
        // stay at 1.
        EXPECT_EQ(Conversations().GetTimestamp(), 42);
        EXPECT_EQ(Conversations().FindByKey("c7")->GetDisplayName(), L"Ops");
        EXPECT_EQ(Events().size(), 1u);
        EXPECT_EQ(m_client.Calls("ConnectChannel"), 1u);
    }
    // Without a history manager the controller leaves the event unrecorded.
    m_services.addChannelEvent = nullptr;
    m_adHoc.SetReply(kCreate, R"({"status":"success","id":"c8","cts":43})");
    EXPECT_EQ(RunCommand(Create()), 0);
    // This reply has no "conversation_name" either, and the conversation is still added.
    EXPECT_NE(Conversations().FindByKey("c8"), nullptr);
}

TEST_F(AdHocCommandsTest, InviteRenameAndLeaveChangeTheConversationTheyHold) {
    StartSession();
    // Each of the three replies has its own stamp, 5, 6 and 7, so each check of the timestamp
    // proves that its own reply was applied.
    m_adHoc.SetReply(kInvite, R"({"status":"success","cts":5,"conversation":{"participants":["bob","carol"]}})");
    EXPECT_EQ(RunCommand(std::make_shared<CNetworkAdHocInviteUsers>(&m_client, m_team, Users(), Record())), 0);
    // The participants are those of the reply, not those of the request: the command invited bob
    // and a"b/c, while the supernode answered with bob and carol.
    EXPECT_EQ(m_team->GetParticipants(), (BUDDY_::CAdHoc::Participants{"bob", "carol"}));
    EXPECT_EQ(Conversations().GetTimestamp(), 5);

    m_adHoc.SetReply(kRename, R"({"status":"success","cts":6})");
    EXPECT_EQ(RunCommand(std::make_shared<CNetworkAdHocRename>(&m_client, m_team, L"Night shift", Record())), 0);
    EXPECT_EQ(m_team->GetDisplayName(), L"Night shift");
    EXPECT_EQ(Conversations().GetTimestamp(), 6);
    // A running total: one refresh for the invitation and one for the renaming. Leaving makes it
    // 3.
    EXPECT_EQ(m_client.Calls("RefreshContactViews"), 2u);

    m_adHoc.SetReply(kLeave, R"({"status":"success","cts":7})");
    EXPECT_EQ(RunCommand(std::make_shared<CNetworkAdHocLeave>(&m_client, m_team, m_services, Record())), 0);
    EXPECT_EQ(Conversations().FindByKey("c1"), nullptr);
    EXPECT_EQ(Conversations().GetTimestamp(), 7);
    // The client is told the conversation's key, not its display name, which is "Night shift" by
    // now.
    const auto [name, channel] = m_client.LastArgs<std::wstring, bool>("RemoveContact");
    EXPECT_EQ(name, L"c1");
    EXPECT_TRUE(channel);
    EXPECT_EQ(m_client.Calls("RefreshContactViews"), 3u);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].code, 18);
}

// The supernode link is never TLS: the invitation names users and so travels enciphered for the dispatch account,
// found by its own key or, without one, by the key looked up by its name.
TEST_F(AdHocCommandsTest, AnInviteOverTheLinkArrivesEncipheredForTheDispatchAccount) {
    StartSession();
    for (const bool ownKey : {true, false}) {
        SCOPED_TRACE(ownKey);
        if (!ownKey) {
            // With its own key gone, the account can be served only by the lookup, which answers
            // to the name "dispatch" and gives null for any other name.
            m_dispatch->SetPublicKey(nullptr);
            m_client.On("GetPublicKey", [this](const std::string& name) {
                return name == "dispatch" ? test::PublicHalf(*m_config.KeyOf("dispatch")) : nullptr;
            });
        }
        auto job = std::make_shared<CNetworkAdHocInviteUsers>(&m_client, m_team, Users(), Record());
        EXPECT_EQ(RunCommand(job), 0);
        // The second round adds to the requests of the first, so the newest is the last one.
        const ServiceMessage request = Requests(kInvite).back();
        EXPECT_TRUE(request.enciphered);
        // That the body was enciphered does not show for whom; that the service opened it with the
        // dispatch account's key does.
        EXPECT_TRUE(request.opened);
        EXPECT_EQ(request.body, job->GetBody());
    }
}

TEST_F(AdHocCommandsTest, WithoutTheDispatchAccountsKeyNothingIsSentAndTheCodeIsSeven) {
    // No account, on a plain TCP connection of the command's own.
    UseTcpSupernode();
    m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>());
    // Leaving is used here because a wrongly assumed success would show: c1 would be missing from
    // the list at the end of the test.
    EXPECT_EQ(RunCommand(std::make_shared<CNetworkAdHocLeave>(&m_client, m_team, m_services, Record())), 7);

    // An account without a key, over the link.
    m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
    StartSession();
    m_dispatch->SetPublicKey(nullptr);
    EXPECT_EQ(RunCommand(Create()), 7);
    EXPECT_TRUE(Requests(kCreate).empty());
    EXPECT_TRUE(Requests(kLeave).empty());
    // One line for each half of the test: the account that is missing, and the account that has no
    // key.
    EXPECT_EQ(Logged(L"NetworkAdHoc: no key of the dispatch account to encipher the request"), 2u);
    EXPECT_NE(Conversations().FindByKey("c1"), nullptr);
}

TEST_F(AdHocCommandsTest, TheConversationListReplacesTheContainerOnlyWithConversationsAndAStamp) {
    // The rows build on each other, since the container is kept between them. The first row stores
    // d1 and d2 with stamp 9, and the following six must leave that state alone, whether the stamp
    // or the conversations are missing, the reply is unreadable, the server refuses or the answer
    // is cut off. Only the last row replaces it, with d5 and stamp 12, which also shows that an
    // enciphered reply is accepted.
    const struct {
        Answer answer;
        std::string reply;
        int code;
        const char* held;
        std::int64_t stamp;
    } cases[] = {
        {Answer::Reply, R"({"conversations":[{"id":"d1"},{"id":"d2"}],"cts":9})", 0, "d2", 9},
        {Answer::Reply, R"({"conversations":[{"id":"d3"}]})", 7, "d2", 9},
        {Answer::Reply, R"({"cts":10})", 7, "d2", 9},
        {Answer::Reply, R"({"conversations":null,"cts":10})", 7, "d2", 9},
        {Answer::Reply, "this is no JSON", 7, "d2", 9},
        {Answer::Refuse, "", 7, "d2", 9},
        {Answer::CutOff, R"({"conversations":[{"id":"d4"}],"cts":11})", 1, "d2", 9},
        {Answer::Enciphered, R"({"conversations":[{"id":"d5"}],"cts":12})", 0, "d5", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_login.first.AnswerCommand(kList, c.answer, c.reply);
        const std::size_t asked = Received(m_login.first, kList).size();
        EXPECT_EQ(Run(ListFrom(m_login.first.Location())), c.code);
        // One request per run, even after a failure: a command given an address does not ask
        // again.
        EXPECT_EQ(Received(m_login.first, kList).size() - asked, 1u);
        EXPECT_NE(Conversations().FindByKey(c.held), nullptr);
        EXPECT_EQ(Conversations().GetTimestamp(), c.stamp);
    }
    // The fixture's c1 went with the first successful reply, which replaces the whole container
    // instead of adding to it.
    EXPECT_EQ(Conversations().FindByKey("c1"), nullptr);
    EXPECT_EQ(Received(m_login.first, kList).back().body, CNetworkAdhocsGet::kBody);
}

TEST_F(AdHocCommandsTest, ThePosterOfTheConversationListTriesTheNextServerForAReplyWithoutAStamp) {
    m_login.first.AnswerCommand(kList, Answer::Reply, R"({"conversations":[{"id":"d1"}]})");
    m_login.second.AnswerCommand(kList, Answer::Reply, R"({"conversations":[{"id":"d2"}],"cts":3})");
    // No address is set in the arguments, as the poster picks the servers itself. The first reply
    // has no "cts", which makes the command fail with 7 in the test above, so the second server is
    // asked and d2 is stored in place of d1.
    EXPECT_EQ(Run(commands::MakeLoadServerPoster<CNetworkAdhocsGet>(CNetworkMessageArgs(&m_client), Record())), 0);
    EXPECT_EQ(Conversations().FindByKey("d1"), nullptr);
    EXPECT_NE(Conversations().FindByKey("d2"), nullptr);
}

}  // namespace
