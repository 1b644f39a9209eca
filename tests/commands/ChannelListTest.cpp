/*
 * Covers the request for the user's channels in two parts. The first tests feed reply texts
 * straight to the reader, which gives names with roles: 1 from "channel_list", 3 from "moderator"
 * and 5 from "my_channel_list". The others post the request and let it walk three load servers in
 * order until one answers, then check the channels in the contact list, the requests each server
 * counted and the failure lines in the log. A silent server is passed over only when the test
 * moves the clock on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/CNetworkChannelGetList.h"
#include "commands/ChannelList.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "platform/system/Json.h"
#include "tests/commands/CommandTest.h"

namespace {

using test::LocalLoginServer;
using Answer = LocalLoginServer::CommandAnswer;
using Entry = BUDDY_::CBuddyList::ChannelListEntry;

constexpr const char* kChannelList = "channel_list";

// Turns the entries into pairs, which compare with == and can be printed by the test framework
// when a row fails.
std::vector<std::pair<std::wstring, int>> ReadEntries(const std::string& reply) {
    Json::Value parsed;
    EXPECT_TRUE(plat::ParseJson(reply, parsed));
    std::vector<std::pair<std::wstring, int>> entries;
    for (const Entry& entry : commands::ReadChannelList(parsed)) {
        entries.emplace_back(entry.name, entry.role);
    }
    return entries;
}

TEST(ChannelListReply, EachMemberGivesItsRoleAndALaterMemberWins) {
    // The members are applied in a fixed order, and names match regardless of case. In the second
    // row "ops" gets 1, then 3 through "OPS", then 5 through "Ops", and keeps its first spelling.
    // A name repeated in "channel_list" stays twice, whereas one repeated in the other two members
    // gives a single entry.
    const struct {
        std::string reply;
        std::vector<std::pair<std::wstring, int>> entries;
    } cases[] = {
        {R"({"channel_list":["a","b"]})", {{L"a", 1}, {L"b", 1}}},
        {R"({"channel_list":["ops"],"moderator":["OPS"],"my_channel_list":["Ops"]})", {{L"ops", 5}}},
        {R"({"moderator":["ops"],"my_channel_list":["ops"]})", {{L"ops", 5}}},
        {R"({"channel_list":["a"],"moderator":["b"],"my_channel_list":["c"]})", {{L"a", 1}, {L"b", 3}, {L"c", 5}}},
        {R"({"channel_list":["x","x"]})", {{L"x", 1}, {L"x", 1}}},
        // Every entry of the name takes the later role.
        {R"({"channel_list":["x","X"],"moderator":["x"]})", {{L"x", 3}, {L"X", 3}}},
        {R"({"moderator":["m","m"]})", {{L"m", 3}}},
        {R"({"my_channel_list":[{"name":"own"},{"title":"t"},{"name":7},"plain",5,null,["n"],{"name":"own"}]})",
         {{L"own", 5}, {L"plain", 5}}},
        // Objects are names only among the owned channels.
        {R"({"channel_list":[{"name":"x"},3,"y"],"moderator":[{"name":"y"}]})", {{L"y", 1}}},
        {R"({"channel_list":"a","moderator":{"0":"b"},"my_channel_list":5})", {}},
        {R"({"channel_list":[],"moderator":[],"my_channel_list":[]})", {}},
        {R"({"channel_list":["K\u00fcche"],"moderator":["K\u00dcCHE"]})", {{L"K\u00fcche", 3}}},
        {R"(["a"])", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(ReadEntries(c.reply), c.entries);
    }
}

// The request for the user's channels against the local service's login servers as the load servers: the first of
// them, the second, then a third.
class ChannelListTest : public test::CommandTest {
protected:
    ChannelListTest() {
        // The first server heads the list and the other two follow, which fixes the order of the
        // walk that the tests rely on.
        m_login.servers->GetLoadServerManager()->SetDownloaded(m_login.first.Location(),
                                                               {m_login.second.Location(), m_third.Location()}, false);
        m_news->SetRole(1);
        // A channel that the replies do not name, so its leaving the list shows that a reply was
        // applied.
        m_list->AddItem(m_old);
    }

    std::shared_ptr<CNetworkChannelGetList> Start() {
        auto job = std::make_shared<CNetworkChannelGetList>(&m_client);
        m_start = Now();
        Post(job);
        return job;
    }
    // Waits with the clock keeping pace until `server` has the request, outwaits its silence, and waits for the end.
    void OutwaitSilence(const std::shared_ptr<CNetworkChannelGetList>& job, LocalLoginServer& server) {
        // Counts from the start of the test, so this helper suits only a server that has not been
        // asked before.
        ASSERT_TRUE(WaitForLink([&] { return server.Requests(kChannelList) == 1; }));
        AdvanceBy(20001);
        ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
    }

    std::size_t FailedLogged(LocalLoginServer& server) {
        return Logged(L"ls " + Utf8ToWide(FormatAddress(server.TcpAddress(), 0, false, true)) + L" result FAILED");
    }
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name) {
        // Null both when the list has no such item and when the item is not a channel.
        return std::dynamic_pointer_cast<BUDDY_::CChannel>(m_list->FindMultiUserItem(name));
    }
    // The list is as the fixture made it.
    void ExpectUnchanged() {
        EXPECT_EQ(m_news->GetRole(), 1);
        EXPECT_TRUE(m_old->IsInList());
        EXPECT_EQ(Channel(L"fresh"), nullptr);
    }

    LocalLoginServer m_third{m_config};
    std::shared_ptr<BUDDY_::CChannel> m_old = m_list->NewChannel(L"old");
    std::uint64_t m_start = 0;
};

TEST_F(ChannelListTest, ASilentServerIsPassedOverAfter20000MsAndTheWalkStopsAtTheFirstAnswer) {
    m_login.first.AnswerCommand(kChannelList, Answer::Silence);
    // "fresh" stands in the first and second lists and so ends with role 3, "mine" gets 5 from the
    // third list, and "news" keeps 1.
    m_login.second.AnswerChannelList({R"(["news","fresh"])", R"(["fresh"])", R"([{"name":"mine"}])"});
    m_third.AnswerChannelList({R"(["third"])", "", ""});
    const auto job = Start();
    OutwaitSilence(job, m_login.first);
    EXPECT_GT(Now() - m_start, 20000u);
    EXPECT_EQ(m_login.second.Requests(kChannelList), 1u);
    EXPECT_EQ(m_third.Requests(kChannelList), 0u);
    EXPECT_EQ(FailedLogged(m_login.first), 1u);
    EXPECT_EQ(FailedLogged(m_login.second), 0u);
    // The server that answered has become the current one.
    EXPECT_EQ(m_login.servers->GetLoadServerManager()->GetCurrentAddress(),
              FormatAddress(m_login.second.TcpAddress(), 0, false, true));

    const auto request = test::WithCommand(m_login.second.Host().Received(), kChannelList).back();
    EXPECT_EQ(request.body, R"({"command":"channel_list"})");
    EXPECT_EQ(request.userName, "alice");
    EXPECT_EQ(m_news->GetRole(), 1);
    ASSERT_NE(Channel(L"fresh"), nullptr);
    EXPECT_EQ(Channel(L"fresh")->GetRole(), 3);
    ASSERT_NE(Channel(L"mine"), nullptr);
    EXPECT_EQ(Channel(L"mine")->GetRole(), 5);
    // The contact list drops the channels that the reply does not name.
    EXPECT_FALSE(m_old->IsInList());
    EXPECT_EQ(Channel(L"third"), nullptr);

    // Done after its one walk.
    job->Step();
    // The extra step sent nothing, so the count is still 1.
    EXPECT_EQ(m_login.second.Requests(kChannelList), 1u);
}

TEST_F(ChannelListTest, WhenNoServerAnswersNothingChanges) {
    m_login.first.AnswerCommand(kChannelList, Answer::Refuse);
    m_login.second.AnswerCommand(kChannelList, Answer::Garbage);
    m_third.AnswerCommand(kChannelList, Answer::Refuse);
    const auto job = Start();
    // Only the second server has to be outwaited: its garbage does not count as an answer, while a
    // refusal lets the walk go on without moving the clock.
    OutwaitSilence(job, m_login.second);
    for (auto* server : {&m_login.first, &m_login.second, &m_third}) {
        // One request and one failure line per server: the walk does not start over after the last
        // one.
        EXPECT_EQ(server->Requests(kChannelList), 1u);
        EXPECT_EQ(FailedLogged(*server), 1u);
    }
    ExpectUnchanged();
}

// The server answered, so the walk ends; what it said cannot be read, or names none of the lists (an error reply),
// and the user's channels stay.
TEST_F(ChannelListTest, AReplyThatDoesNotParseOrNamesNoListEndsTheWalkAndChangesNothing) {
    // Would add "fresh" if the walk wrongly went on to the second server.
    m_login.second.AnswerChannelList({R"(["fresh"])", "", ""});
    for (const std::string reply : {"this is no JSON", R"(["fresh"])", R"({"error":"try again later"})"}) {
        SCOPED_TRACE(reply);
        // The first server's count grows over the three rounds, hence the comparison with the
        // count before.
        const std::size_t asked = m_login.first.Requests(kChannelList);
        m_login.first.AnswerCommand(kChannelList, Answer::Reply, reply);
        const auto job = Start();
        ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        EXPECT_EQ(m_login.first.Requests(kChannelList), asked + 1);
        EXPECT_EQ(m_login.second.Requests(kChannelList), 0u);
        // Unlike garbage, a reply whose content is of no use still counts as the server's answer,
        // so no failure is logged for it.
        EXPECT_EQ(FailedLogged(m_login.first), 0u);
        ExpectUnchanged();
    }
}

}  // namespace
