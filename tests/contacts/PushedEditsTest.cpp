/*
 * Checks how edits pushed by the server reach the local contact list. Push parses a JSON command,
 * wraps it as a list edit or a contact edit and hands it to the manager. A command that echoes a
 * pending action of the user ends that action; others are applied, or logged as failed. The tests
 * read the result from the contact, the channel, the client's recorded calls and the log, and from
 * the list's stamp, which takes the clts value of a command that is not dropped.
 */
#include <gtest/gtest.h>

#include <json/reader.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/CPendingActionManager.h"
#include "tests/contacts/BuddyListFixture.h"
#include "tests/contacts/QuietPendingActionServices.h"

namespace {

// The pushed edits of the contact list that no pending action of the user claims. The list's stamp starts at 5.
class PushedEditsTest : public test::BuddyListFixture {
protected:
    void SetUp() override {
        BuddyListFixture::SetUp();
        m_client.SetResult("GetBuddyList", m_list);
        m_list->SetListTimestamp(5);
        m_bob = AddContact(L"bob");
        m_news = AddChannel(L"news");
    }

    // Applies the command of `json`, read as the client node reads it.
    void Push(const std::string& json) {
        Json::Value command;
        // A failed ASSERT leaves Push alone, not the test that called it, so the JSON is printed
        // to identify the bad input.
        ASSERT_TRUE(Json::Reader().parse(json, command)) << json;
        // Anything but edit_buddy_list becomes a contact edit, including a command with an unknown
        // name or none, so that the manager's own refusal is tested.
        const bool edit = command["command"].asString() == "edit_buddy_list";
        m_optimist->ApplyServerCommand(edit ? BUDDY_::BuddyListEditCommand(command)
                                            : BUDDY_::ContactEditCommand(command));
    }
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    std::shared_ptr<CPendingActionManager> m_optimist =
        std::make_shared<CPendingActionManager>(&m_client, test::QuietPendingActionServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CChannel> m_news;
};

TEST_F(PushedEditsTest, AChannelEditAppliesTheKnownKeysAndLogsTheFirstKeyLeftWithItsValue) {
    m_news->SetConnected(true);
    Push(R"({"command":"edit_buddy_list","channel":true,"name":" News ","clts":"77",)"
         R"("value":{"connected":false,"zz":"2","images":"0","mute":1,"passwordonlyhash":"h1"}})");
    EXPECT_FALSE(m_news->IsConnected());
    EXPECT_FALSE(m_news->AllowsImages());
    EXPECT_EQ(m_news->GetPasswordHash(), "h1");
    // JsonCpp keeps object members sorted by key, so mute comes before zz although zz was written
    // first. The channel is found despite the spaces and the capital, and the log shows the
    // trimmed name with its capital kept.
    EXPECT_EQ(Logged(L"Failed to apply buddylist update News mute 1"), 1u);
    // The shorter text is counted as well, which proves that zz did not get a line of its own.
    EXPECT_EQ(Logged(L"Failed to apply buddylist update"), 1u);
    EXPECT_EQ(m_list->GetListTimestamp(), 77);
}

TEST_F(PushedEditsTest, ImagesAreDisabledByZeroAloneAndTheChannelConnectedByAnythingButZero) {
    const struct {
        const char* value;
        bool images;
        bool connected;
    } cases[] = {
        {R"("0")", false, false}, {R"(false)", false, false}, {R"(0)", false, false},  {R"("1")", true, true},
        {R"("")", true, true},    {R"("no")", true, true},    {R"("00")", true, true}, {R"(true)", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Both settings start as the opposite of what is expected, so a push that changed nothing
        // would fail.
        m_news->SetImagesDisabled(!c.images);
        m_news->SetConnected(!c.connected);
        // Here the item member marks the edit as one for a channel, where other tests use the
        // channel flag. The same value goes into both keys.
        Push(std::string(R"({"command":"edit_buddy_list","item":"channel","name":"news","value":{"images":)") +
             c.value + R"(,"connected":)" + c.value + "}}");
        EXPECT_EQ(m_news->AllowsImages(), c.images);
        EXPECT_EQ(m_news->IsConnected(), c.connected);
    }
    EXPECT_EQ(Logged(L"Failed to apply"), 0u);
}

TEST_F(PushedEditsTest, AnEditOfAnItemTheListLacksAppliesNothingAndLogsTheFirstKey) {
    // The list does have a bob, but as a contact; the channel flag makes the edit look for a
    // channel of that name, and there is none.
    Push(R"({"command":"edit_buddy_list","channel":true,"name":"bob","clts":9,"value":{"images":"0"}})");
    EXPECT_EQ(Logged(L"Failed to apply buddylist update bob images 0"), 1u);
    Push(R"({"command":"edit_buddy_list","name":"dave","clts":10,"value":{"full_name":"Dave","x":"y"}})");
    // The key full_name sorts before x, yet x is logged: a full name counts as dealt with even
    // when no such contact exists.
    EXPECT_EQ(Logged(L"Failed to apply buddylist update dave x y"), 1u);
    // An edit for nobody still stamps the list.
    EXPECT_EQ(m_list->GetListTimestamp(), 10);
}

TEST_F(PushedEditsTest, AContactsGivenFullNameMarksItModifiedOnlyWhenItChanges) {
    const char* edit = R"({"command":"edit_buddy_list","name":"bob","value":{"full_name":" Bob Builder "}})";
    m_bob->ClearModified();
    Push(edit);
    EXPECT_TRUE(m_bob->IsModified());
    m_bob->ClearModified();
    // The first push carried spaces around the name. Since the bare name is no change now, the
    // spaces were trimmed before it was stored.
    Push(R"({"command":"edit_buddy_list","name":"bob","value":{"full_name":"Bob Builder"}})");
    EXPECT_FALSE(m_bob->IsModified());
    EXPECT_EQ(Logged(L"Failed to apply"), 0u);
}

TEST_F(PushedEditsTest, AnAuthorisationEditEmptiesAContactsStatusOrTellsOfAStrangersRequest) {
    m_bob->SetStatusInfo({L"at lunch", 4});
    Push(R"({"command":"edit_buddy_list","name":"bob","value":{"awaiting_auth":true}})");
    EXPECT_EQ(m_bob->GetStatusCode(), 0);
    EXPECT_EQ(m_bob->GetStatusInfo().text, L"");
    ASSERT_EQ(m_client.Calls("OnContactUpdated"), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("OnContactUpdated")), m_bob);
    // The value is "0" and the notice still comes, so for a stranger the presence of the key is
    // what matters.
    Push(R"({"command":"edit_buddy_list","name":"erin","value":{"awaiting_auth":"0"}})");
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::wstring>("AddNotification")), L"erin");
    m_list->SetIgnored(true, L"mallory", true);
    Push(R"({"command":"edit_buddy_list","name":"mallory","value":{"awaiting_auth":"1"}})");
    // Still the one call made for erin: an ignored user's request is not announced.
    EXPECT_EQ(m_client.Calls("AddNotification"), 1u);
}

TEST_F(PushedEditsTest, EachCommandIsAppliedOrDroppedAndOnlyAnAppliedOneStampsTheList) {
    // Each row gives the command, the client call it should cause, the stamp afterwards and the
    // log lines. A stamp of 5 means dropped, as that is the value set before each push. Blocking
    // and unblocking cause no client call but do stamp the list, and a blank name is refused just
    // like an absent one.
    const struct {
        const char* json;
        const char* call;
        std::int64_t stamp;
        std::vector<std::wstring> lines;
    } cases[] = {
        {R"({"command":"add_contact","name":" dave ","clts":11})", "CheckUnknownContact", 11, {}},
        {R"({"command":"add_contact","name":"  ","clts":12})",
         nullptr,
         5,
         {L"unknown add request", L"Failed to apply command add_contact"}},
        {R"({"command":"add_contact","clts":12})",
         nullptr,
         5,
         {L"unknown add request", L"Failed to apply command add_contact"}},
        {R"({"command":"remove_contact","name":"news","channel":true,"clts":13})", "RemoveContact", 13, {}},
        {R"({"command":"block_contact","name":"bob","clts":14})", nullptr, 14, {}},
        {R"({"command":"unblock_contact","name":"bob","clts":15})", nullptr, 15, {}},
        {R"({"command":"rename_contact","name":"bob","clts":16})",
         nullptr,
         5,
         {L"Failed to apply command rename_contact"}},
        {R"({"name":"bob","clts":17})", nullptr, 5, {L"Failed to apply command "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        m_list->SetListTimestamp(5);
        const std::size_t calls = m_client.Journal().size();
        const std::size_t before = m_client.Log().Entries().size();
        Push(c.json);
        std::vector<std::string> made = m_client.Journal();
        // The journal and the log grow over all rows, so the entries from before this push are cut
        // off or skipped by their counts.
        made.erase(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(calls));
        // Fetching the list is incidental to applying a command and would hide the call under
        // test.
        std::erase(made, "GetBuddyList");
        EXPECT_EQ(made, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(m_list->GetListTimestamp(), c.stamp);
        std::vector<std::wstring> lines;
        for (const auto& entry : m_client.Log().Entries()) {
            lines.push_back(entry.line);
        }
        // An ASSERT, because the loop below indexes the new lines by the expected count.
        ASSERT_EQ(lines.size() - before, c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_NE(lines[before + i].find(c.lines[i]), std::wstring::npos) << i;
        }
    }
    // One row each leads to these two calls, so the last arguments are those of dave, with the
    // spaces trimmed, and of the channel news.
    EXPECT_EQ((m_client.LastArgs<std::string, bool, bool>("CheckUnknownContact")),
              std::make_tuple(std::string("dave"), false, false));
    EXPECT_EQ((m_client.LastArgs<std::wstring, bool>("RemoveContact")), std::make_tuple(std::wstring(L"news"), true));
}

TEST_F(PushedEditsTest, AnEchoEndsTheUsersActionAndIsNotAppliedAgainButStampsTheList) {
    m_optimist->InsertContact(m_list->NewBuddy(L"dave"));
    m_optimist->RemoveContact(m_news);
    m_client.SetResult("GetProtocolVersion", 2);
    m_optimist->RemoveContact(m_bob);
    // Three actions were made but two are pending. The echoes for dave and bob bring the count to
    // zero, so removing the channel left nothing waiting here.
    ASSERT_EQ(m_optimist->GetPendingCount(), 2u);
    // The echo is matched whatever the case of the name, DAVE ending the action for dave.
    Push(R"({"command":"add_contact","name":"DAVE","clts":21})");
    Push(R"({"command":"remove_contact","name":"bob","clts":22})");
    EXPECT_EQ(m_optimist->GetPendingCount(), 0u);
    EXPECT_EQ(m_client.Calls("CheckUnknownContact"), 0u);
    EXPECT_EQ(m_client.Calls("RemoveContact"), 0u);
    EXPECT_EQ(m_list->GetListTimestamp(), 22);
}

// Applying an edit calls the controller, whose work may need the manager from another thread.
TEST_F(PushedEditsTest, AnUnclaimedEditIsAppliedOutsideTheManagersLock) {
    m_optimist->InsertContact(m_list->NewBuddy(L"dave"));
    std::size_t pending = 0;
    m_client.On("CheckUnknownContact", [&](const std::string&, bool, bool) {
        // The count is asked for from another thread, because a lock that its owner may enter
        // again would not show from this one. If the manager held its lock during the call, the
        // wait would time out.
        auto count = std::async(std::launch::async, [&] { return m_optimist->GetPendingCount(); });
        ASSERT_EQ(count.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        pending = count.get();
    });
    Push(R"({"command":"add_contact","name":"erin"})");
    // The one pending action is dave's, which an edit for erin does not claim. As the variable
    // starts at 0, this also proves that the handler ran.
    EXPECT_EQ(pending, 1u);
}

}  // namespace
