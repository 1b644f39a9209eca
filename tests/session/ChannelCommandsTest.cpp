/*
 * Checks what a client node answers and reports to its client for channel and conversation
 * commands pushed by a contact, by a sender outside the list and by the dispatch account. The
 * fixture's constructor starts the node, so a test only pushes a body: Answer gives the reply to
 * it, RepliesAfter the replies that followed, and m_client keeps the reported calls with their
 * arguments. Accepted conversations also land in the ad hoc list of m_list, where later commands
 * find them by id.
 */
#include <gtest/gtest.h>

#include "contacts/CAdHoc.h"
#include "tests/session/ServedNodeTest.h"

namespace {

using Conversation = std::tuple<std::shared_ptr<BUDDY_::CItem>, std::wstring, bool>;

class ChannelCommandsTest : public test::ServedNodeTest {
protected:
    ChannelCommandsTest() { Start(); }
};

TEST_F(ChannelCommandsTest, AChannelInviteFromAListMemberIsAnsweredThenReported) {
    // The name is escaped twice. JSON decoding leaves rock\/roll \"live\", and the remaining
    // backslashes have to go as well before the name is reported as rock/roll "live".
    EXPECT_EQ(Answer(FromBob(R"({"command":"channel_invite","name":"rock\\\/roll \\\"live\\\"","ph":"c0ffee"})")),
              Success());
    ASSERT_EQ(m_client.Calls("OnChannelInvite"), 1u);
    const auto [inviter, channel, hash] =
        m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, std::string>("OnChannelInvite");
    EXPECT_EQ(inviter, m_bob);
    EXPECT_EQ(channel, L"rock/roll \"live\"");
    EXPECT_EQ(hash, "c0ffee");

    // Values of the wrong type read as empty strings and do not stop the report. The empty name
    // also shows that LastArgs holds this second call and not the first.
    EXPECT_EQ(Answer(FromBob(R"({"command":"channel_invite","name":7,"ph":false})")), Success());
    const auto [unused, noName, noHash] =
        m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, std::string>("OnChannelInvite");
    EXPECT_EQ(noName, L"");
    EXPECT_EQ(noHash, "");
}

TEST_F(ChannelCommandsTest, AChannelInviteFromOutsideTheListIsNeitherAnsweredNorReported) {
    EXPECT_TRUE(RepliesAfter(FromCarol(R"({"command":"channel_invite","name":"rock"})")).empty());
    EXPECT_EQ(m_client.Calls("OnChannelInvite"), 0u);
}

TEST_F(ChannelCommandsTest, ABlockUpdateIsIgnored) {
    EXPECT_TRUE(RepliesAfter(FromBob(R"({"command":"block_update","name":"rock"})")).empty());
}

TEST_F(ChannelCommandsTest, AConversationInviteJoinsTheListAndNamesItsInviter) {
    EXPECT_EQ(Answer(FromBob(R"({"command":"conversation_invite","id":"c1","invited_by":"bob"})")), Success());
    const auto conversation = m_list->GetAdHocList().FindByKey("c1");
    ASSERT_TRUE(conversation);
    EXPECT_EQ((m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, bool>("OnConversationInvite")),
              (Conversation{conversation, L"bob", true}));

    // on_behalf wins over invited_by, and its leading space is kept as sent.
    EXPECT_EQ(Answer(FromDispatch(R"({"command":"conversation_invite","id":"c2","invited_by":"bob",
                                     "on_behalf":" ann"})")),
              Success());
    EXPECT_EQ(
        (std::get<1>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, bool>("OnConversationInvite"))),
        L" ann");
    // Held already, without an id, or with an id of another type: answered, nothing more.
    for (const char* body : {R"({"command":"conversation_invite","id":"c1"})", R"({"command":"conversation_invite"})",
                             R"({"command":"conversation_invite","id":5})"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Answer(FromBob(body)), Success());
    }
    EXPECT_EQ(m_client.Calls("OnConversationInvite"), 2u);
}

TEST_F(ChannelCommandsTest, AConversationUpdateIsAnsweredEvenForAnUnknownConversation) {
    EXPECT_EQ(Answer(FromBob(R"({"command":"conversation_update","id":"unknown"})")), Success());
    EXPECT_EQ(m_client.Calls("OnConversationInvite"), 0u);

    ASSERT_EQ(Answer(FromBob(R"({"command":"conversation_invite","id":"c1","invited_by":"bob"})")), Success());
    const auto conversation = m_list->GetAdHocList().FindByKey("c1");
    struct Case {
        const char* body;
        std::wstring actor;
    };
    // The actor is on_behalf if given, else renamed_by, and bob, the sender, when renamed_by is
    // empty. The last argument is false for an update and true for an invite.
    const Case cases[] = {
        {R"({"command":"conversation_update","id":"c1","renamed_by":"ann","conversation_name":"Band"})", L"ann"},
        {R"({"command":"conversation_update","id":"c1","renamed_by":"ann","on_behalf":"eve"})", L"eve"},
        {R"({"command":"conversation_update","id":"c1","renamed_by":""})", L"bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Answer(FromBob(c.body)), Success());
        EXPECT_EQ((m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, bool>("OnConversationInvite")),
                  (Conversation{conversation, c.actor, false}));
    }
    // Set by the first case and still there after two updates without conversation_name: a missing
    // name leaves the old one.
    EXPECT_EQ(conversation->GetDisplayName(), L"Band");
}

}  // namespace
