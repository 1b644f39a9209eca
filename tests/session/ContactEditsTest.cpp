/*
 * Pushes server commands at a client node and checks where each one ends up. Contact edits go to
 * the manager that the fake client returns for "GetOptimist", which here records them in a vector
 * instead of applying them. Edits of the free subscriptions land in the contact list, a withdrawn
 * authorisation in the contact's status, and a location request gets an error reply on the pipe.
 * The tests deliver a command first and then read the recorder, the list, the contact or the log.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/CPendingActionManager.h"
#include "contacts/CPremiumChannelSubscription.h"
#include "tests/contacts/QuietPendingActionServices.h"
#include "tests/session/PushedCommandTest.h"

namespace {

// The optimistic-edit manager, recording what the network pushed.
class RecordingOptimist : public CPendingActionManager {
public:
    explicit RecordingOptimist(CClient* client) : CPendingActionManager(client, test::QuietPendingActionServices()) {}

    // Does not call the base class, so a recorded edit changes no contact.
    void ApplyServerCommand(const BUDDY_::BuddyListCommand& command) override {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(command);
    }

    std::vector<BUDDY_::BuddyListCommand> Commands() const {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<BUDDY_::BuddyListCommand> m_commands;
};

class ContactEditsTest : public test::PushedCommandTest {
protected:
    // Members are initialised before this body runs, so the slot already holds the manager when
    // its address is handed over.
    ContactEditsTest() { m_client.SetResult("GetOptimist", &m_optimistSlot); }

    // With nothing recorded this gives a default command, so a test fails on its comparisons
    // instead of calling back() on an empty vector.
    BUDDY_::BuddyListCommand LastCommand() {
        const auto commands = m_optimist->Commands();
        return commands.empty() ? BUDDY_::BuddyListCommand() : commands.back();
    }

    std::shared_ptr<RecordingOptimist> m_optimist = std::make_shared<RecordingOptimist>(&m_client);
    // The same object under its base type: a pointer to a shared_ptr of the derived class would
    // not convert to a pointer to a shared_ptr of the base.
    std::shared_ptr<CPendingActionManager> m_optimistSlot = m_optimist;
};

TEST_F(ContactEditsTest, TheChannelBooleanBeatsTheItemWordAndTheNameIsTrimmed) {
    // The boolean decides where it is present: false wins over the word "channel". Without it only
    // the exact word counts, so "Channel" with a capital gives false.
    const struct {
        const char* command;
        const char* members;
        bool channel;
    } cases[] = {
        {"add_contact", R"("name":" news ","channel":false,"item":"channel","clts":"12")", false},
        {"remove_contact", R"("name":" news ","item":"channel","clts":"12")", true},
        {"block_contact", R"("name":" news ","item":"Channel","clts":"12")", false},
        {"unblock_contact", R"("name":" news ","channel":true,"clts":"12")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Deliver(m_pushes.Command(c.command, c.members));
        const auto command = LastCommand();
        EXPECT_EQ(command.command, c.command);
        EXPECT_EQ(command.channel, c.channel);
        EXPECT_EQ(command.name, L"news");
        EXPECT_EQ(command.clts, 12u);
        EXPECT_TRUE(command.values.empty());
    }
    EXPECT_EQ(m_optimist->Commands().size(), 4u);
}

TEST_F(ContactEditsTest, TheValueMapKeepsTextsBooleansAndIntegersOnly) {
    // Whole real numbers, however written, are no integers.
    Deliver(m_pushes.Command("edit_buddy_list",
                             R"("name":"bob","value":{"t":"x","b":true,"f":false,"n":42,"m":-7,)"
                             R"("u":18446744073709551615,"r":1.5,"w":42.0,"e":1e3,"a":[1],"o":{}})"));
    // Booleans become "1" and "0". The value of "u" is the largest unsigned 64-bit number, which a
    // signed conversion would spoil.
    const std::map<std::string, std::string> expected = {{"t", "x"},  {"b", "1"},  {"f", "0"},
                                                         {"n", "42"}, {"m", "-7"}, {"u", "18446744073709551615"}};
    EXPECT_EQ(LastCommand().values, expected);
    // A value that is no object still lets the command through, with an empty map.
    Deliver(m_pushes.Command("edit_buddy_list", R"("name":"bob","value":"flat")"));
    EXPECT_TRUE(LastCommand().values.empty());
    EXPECT_EQ(m_optimist->Commands().size(), 2u);
}

TEST_F(ContactEditsTest, EditListKeepsOnlyTheFreeSubscriptions) {
    // Only the first entry is usable; the object without a channel and the null must not keep
    // "gold" from being added.
    const std::string add = R"("add":[{"channel":"gold","subscription_expiration":1900000000},{"other":1},null],)";
    // Neither another list's name nor a command word in capitals may touch the subscriptions or
    // the timestamp.
    Deliver(m_pushes.Command("edit_list", R"("name":"other_list",)" + add + R"("clts":5)"));
    Deliver(m_pushes.Command("EDIT_LIST", R"("name":"free_subscriptions",)" + add + R"("clts":5)"));
    EXPECT_EQ(m_list->GetSubscriptionExpiration(L"gold"), nullptr);
    EXPECT_EQ(m_list->GetListTimestamp(), 0);

    Deliver(m_pushes.Command("edit_list", R"("name":"free_subscriptions",)" + add + R"("clts":"77")"));
    const auto gold = m_list->GetSubscriptionExpiration(L"GOLD");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->expiration, 1900000000);
    EXPECT_EQ(m_list->GetListTimestamp(), 77);

    // The removal is applied, but a "clts" of 0 leaves the timestamp at 77.
    Deliver(m_pushes.Command("edit_list", R"("name":"free_subscriptions","rem":[{"channel":"gold"}],"clts":0)"));
    EXPECT_EQ(m_list->GetSubscriptionExpiration(L"gold"), nullptr);
    EXPECT_EQ(m_list->GetListTimestamp(), 77);
    Deliver(m_pushes.Command("edit_muted_list", R"("mute":["bob"])"));
    EXPECT_TRUE(m_optimist->Commands().empty());
}

TEST_F(ContactEditsTest, RemovingAuthorisationClearsTheContactsStatus) {
    Deliver(m_pushes.ContactStatus("bob", "online", R"("status_message":"here")"));
    ASSERT_EQ(m_bob->GetStatusCode(), 2);
    // Counted after the status push, which may cause updates of its own; only the difference is
    // checked below.
    const std::size_t updates = m_client.Calls("OnContactUpdated");
    Deliver(m_pushes.Command("remove_contact_auth", R"("name":" bob ")"));
    EXPECT_EQ(m_bob->GetStatusCode(), 0);
    EXPECT_EQ(m_bob->GetStatusInfo().text, L"");
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), updates + 1);
}

TEST_F(ContactEditsTest, ALocationRequestIsRefusedAndOnlyItsNameAndSizeAreLogged) {
    MakeUdpReliable();
    const std::string cid = m_service.PushOnPipe(m_pushes.Command("location_update", R"("secret":"coordinates")"));
    EXPECT_TRUE(CycleUntil([&] { return m_service.RepliesTo(cid) == 1; }));
    const auto received = m_service.Received();
    // Picks the reply by its id, as the service may have received other messages too.
    const auto reply =
        std::find_if(received.begin(), received.end(), [&](const auto& message) { return message.cid == cid; });
    ASSERT_NE(reply, received.end());
    EXPECT_EQ(reply->body, R"({"error":"not implemented"})");
    EXPECT_EQ(Logged(L"CClientNode::OnLocationUpdate: name: dispatch, command: location_update ("), 1u);
    EXPECT_EQ(Logged(L"secret"), 0u);
}

}  // namespace
