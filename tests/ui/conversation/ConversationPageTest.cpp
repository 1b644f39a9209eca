/*
 * Checks which messages ReadConversationPage picks for a contact and which one it scrolls to, read
 * from a real CHistoryManager. The fixture waits until the history has loaded; KeepTexts then
 * writes through its storage under a virtual clock and returns bob's ids, which the tests compare
 * with those of the page. Two tests also hand the page to ComposePage to see whether the link to
 * older messages appears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "messaging/Services.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/ConversationPage.h"

namespace {

using conversation::ReadConversationPage;

// A history of alice in a folder of its own, with bob's texts one a second and dave's between them.
class ConversationPageTest : public ::testing::Test, protected conversation_test::ChatItems {
protected:
    ConversationPageTest() {
        m_settings->SetContactHistoryExclusiveDbAccess(false);
        // The manager is built on this client, so the settings have to be registered first.
        m_client.SetResult("GetSettings", m_settings);
        m_history =
            std::make_unique<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
        // Loading goes on after the constructor returns. Items are added and read once it is over,
        // and the limit of 30000 turns a load that never ends into a failed expectation.
        EXPECT_TRUE(test::RunUntil(
            *m_virtualClock, [this] { return !m_history->IsLoading(); }, 30000));
    }

    // Bob's texts "1" to `count`, oldest first.
    std::vector<std::string> KeepTexts(int count) {
        std::vector<std::string> ids;
        for (int number = 1; number <= count; ++number) {
            // Text 1 is stamped 1700000001000, text 2 a second later, so the order is definite.
            // Dave's text shares the second with bob's but its id is not returned: a page that let
            // it in would differ from the expected ids.
            m_virtualClock->SetUnixMs(1700000000000 + number * 1000);
            const auto text = Sent(std::to_wstring(number));
            EXPECT_TRUE(m_history->GetStorage()->AddItem(text));
            EXPECT_TRUE(m_history->GetStorage()->AddItem(Sent(L"dave", m_dave.get())));
            ids.push_back(text->GetHistoryId());
        }
        return ids;
    }

    static std::vector<std::string> Ids(const conversation::ChatItems& items) {
        std::vector<std::string> ids;
        for (const auto& item : items) {
            ids.push_back(item->GetHistoryId());
        }
        return ids;
    }

    // Declared before m_history, so it is destroyed after it and the folder is still there while
    // the manager shuts down.
    test::IsolatedRoot m_root;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::unique_ptr<CHistoryManager> m_history;
};

TEST_F(ConversationPageTest, ThePageIsTheNewestMessagesScrolledToTheLast) {
    const std::vector<std::string> ids = KeepTexts(30);
    const auto page = ReadConversationPage(*m_history, m_bob, nullptr);
    // A page is 25 messages: of 30 it leaves out the first five and runs from "6" to "30".
    EXPECT_EQ(Ids(page.items), std::vector<std::string>(ids.begin() + 5, ids.end()));
    EXPECT_EQ(page.scrollTarget, ids.back());
}

// Up to a page before the item, every message from it on, scrolled to it; the link to older messages comes with 25.
TEST_F(ConversationPageTest, OpenedAtAnItemThePageHoldsAPageBeforeItAndEveryMessageFromItOn) {
    const std::vector<std::string> ids = KeepTexts(40);
    struct Case {
        int at;  // the item's number
        int first;
        bool link;
    };
    // Opened at 30, the page starts 25 earlier, at 5, and holds 36 messages up to 40. At 26 the 25
    // before it reach back exactly to 1; at 10 and 1 fewer exist, and the page starts at 1 as
    // well. With 25 or more messages the link is there even when nothing older is left.
    for (const Case c : {Case{30, 5, true}, Case{26, 1, true}, Case{10, 1, true}, Case{1, 1, true}}) {
        const auto item = m_history->FindItem(ids[c.at - 1]);
        ASSERT_TRUE(item) << c.at;
        const auto page = ReadConversationPage(*m_history, m_bob, item);
        EXPECT_EQ(Ids(page.items), std::vector<std::string>(ids.begin() + c.first - 1, ids.end())) << c.at;
        EXPECT_EQ(page.scrollTarget, ids[c.at - 1]);
        const std::wstring html = conversation::ComposePage(L"", page.items, L"older", m_context);
        EXPECT_EQ(html.find(L"id=\"get_some\"") != std::wstring::npos, c.link) << c.at;
    }
}

TEST_F(ConversationPageTest, AShortConversationOpenedAtItsLastMessageOffersNoOlderOnes) {
    // One short of the 25 that bring the link.
    const std::vector<std::string> ids = KeepTexts(24);
    const auto page = ReadConversationPage(*m_history, m_bob, m_history->FindItem(ids.back()));
    EXPECT_EQ(Ids(page.items), ids);
    EXPECT_EQ(conversation::ComposePage(L"", page.items, L"older", m_context).find(L"get_some"), std::wstring::npos);
}

TEST_F(ConversationPageTest, AnEmptyConversationOrNoContactGiveNoMessagesAndNoTarget) {
    // Bob's and dave's texts are there so that a read that ignored the contact would return
    // something. Erin has no messages, and the second contact is null.
    KeepTexts(3);
    for (const auto& contact :
         {std::shared_ptr<BUDDY_::CItem>(m_contacts.Make(L"erin")), std::shared_ptr<BUDDY_::CItem>()}) {
        const auto page = ReadConversationPage(*m_history, contact, nullptr);
        EXPECT_TRUE(page.items.empty());
        EXPECT_TRUE(page.scrollTarget.empty());
    }
}

}  // namespace
