/*
 * Checks that the conversation window keeps its tabs, current conversation, title, drafts, unread
 * marks and page in step while contacts are opened, messages stored and tabs picked or closed. The
 * tests act on the dialog on the UI thread and then read what the page was told and how many
 * documents were loaded. A count taken before a step and handed to PageCalls limits the check to
 * the calls made after it. Where a notice comes from a second thread, the test joins that thread
 * and lets the UI run until idle before it looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "contacts/CBuddy.h"
#include "history/CHistoryManager.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/Time.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/ui/conversation/ChatHistoryFixture.h"
#include "ui/conversation/chat/TextingHistoryListener.h"

namespace {

using namespace plat;
using conversation_test::ChatHistoryFixture;

class ChatConversations : public ChatHistoryFixture {
protected:
    bool Visible() { return m_ui.IsVisible(m_window); }
    // With activate false the contact takes over only if no conversation is current; otherwise its
    // tab is just marked unread.
    void OpenIn(const std::shared_ptr<BUDDY_::CItem>& contact, bool activate) {
        m_ui.OnUi([&] { Dialog().OpenConversation(contact, activate); });
    }
    std::string Current() {
        // The key is empty when no conversation is current, as after the last tab is closed.
        return m_ui.OnUi([&] { return Dialog().GetConversations().CurrentKey(); });
    }
};

TEST_F(ChatConversations, OpeningAContactWhileAnotherIsCurrentSelectsItsExistingTab) {
    Open(m_bob);
    OpenIn(m_carol, true);
    ASSERT_EQ(TabKeys(), (std::vector<std::string>{m_bob->GetKey(), m_carol->GetKey()}));
    EXPECT_EQ(Title(), L"carol - conversations");
    const std::size_t documents = Documents();

    OpenIn(m_bob, true);
    EXPECT_EQ(TabKeys(), (std::vector<std::string>{m_bob->GetKey(), m_carol->GetKey()})) << "no second tab";
    EXPECT_EQ(SelectedTab(), m_bob->GetKey());
    EXPECT_EQ(Current(), m_bob->GetKey());
    EXPECT_EQ(Title(), L"bob - conversations");
    // Going back to bob loads his page anew, so a switch costs one document even for a tab that
    // was shown before.
    EXPECT_EQ(Documents(), documents + 1);
    EXPECT_FALSE(IsUnread(m_bob));

    OpenIn(m_bob, true);
    EXPECT_EQ(Documents(), documents + 1) << "the current conversation is not built again";
    OpenIn(m_carol, false);
    EXPECT_EQ(Current(), m_bob->GetKey());
    EXPECT_TRUE(IsUnread(m_carol)) << "a conversation not activated is only marked";
}

// The controller opens a received text's conversation without activating it, and may do so before the history tells
// the window of the text: the window it shows then has that conversation's page, not an empty one, and the text
// goes onto that page.
TEST_F(ChatConversations, AConversationOpenedWhileNoneIsCurrentBecomesCurrentActivatedOrNot) {
    Open();
    OpenIn(m_bob, false);
    EXPECT_EQ(Current(), m_bob->GetKey());
    EXPECT_EQ(SelectedTab(), m_bob->GetKey());
    EXPECT_EQ(Title(), L"bob - conversations");
    // A total of one means that no empty page was loaded ahead of bob's.
    EXPECT_EQ(Documents(), 1u);
    EXPECT_FALSE(IsUnread(m_bob));

    const std::size_t calls = PageCallCount();
    const auto hello = Text(m_bob, L"hello");
    Store({hello});
    EXPECT_EQ(PageCalls(calls), std::vector<std::string>{"appendNewMsg " + hello->GetHistoryId()});
    OpenIn(m_carol, false);
    EXPECT_EQ(Current(), m_bob->GetKey()) << "while one is current, another is only marked";
    EXPECT_TRUE(IsUnread(m_carol));
}

// The history tells the window of a message after storing it, and the window may read the page in between: the
// message is then on the page already, and the notice adds it no second time.
TEST_F(ChatConversations, AMessageThePageWasReadWithIsNotAppendedAgainByItsLateNotice) {
    Open();
    const auto hello = Text(m_bob, L"hello");
    m_history->QueueItem(hello);
    // Asks the history itself whether the text is stored, so the page opened next is sure to be
    // read with it.
    ASSERT_TRUE(Until([&] { return m_history->FindItem(hello->GetHistoryId()) != nullptr; }));
    OpenIn(m_bob, true);
    const std::size_t calls = PageCallCount();
    // The notice is given by hand to place it after the page was read.
    m_ui.OnUi([&] { Dialog().OnItemAdded(hello); });
    EXPECT_EQ(PageCalls(calls), std::vector<std::string>{});
    const auto later = Text(m_bob, L"later");
    Store({later});
    // Still counted from before the late notice, so the list shows both that hello was never
    // appended and that a newer message still is.
    EXPECT_EQ(PageCalls(calls), std::vector<std::string>{"appendNewMsg " + later->GetHistoryId()});
}

TEST_F(ChatConversations, ATabPickedByTheUserSwitchesTheConversationWithItsOwnDraft) {
    Open(m_bob);
    OpenIn(m_carol, true);
    // The draft belongs to the conversation, not to the input box: it is put away when bob's tab
    // is picked and comes back with carol's.
    m_ui.OnUi([&] { Dialog().SetDraft(L"for carol"); });
    PickTab(m_bob);
    EXPECT_EQ(Title(), L"bob - conversations");
    EXPECT_EQ(Draft(), L"");
    PickTab(m_carol);
    EXPECT_EQ(Draft(), L"for carol");
}

TEST_F(ChatConversations, AnIncomingTextForABackgroundConversationOnlyMarksItsTabUnread) {
    Open(m_bob);
    OpenIn(m_carol, true);
    const std::size_t documents = Documents();
    const std::size_t calls = PageCallCount();
    Store({Text(m_bob, L"hello")});
    EXPECT_TRUE(IsUnread(m_bob));
    EXPECT_EQ(Current(), m_carol->GetKey());
    // The page on show is carol's, so bob's text may neither load a document nor call into the
    // page.
    EXPECT_EQ(Documents(), documents);
    EXPECT_EQ(PageCalls(calls), std::vector<std::string>{});
    PickTab(m_bob);
    EXPECT_FALSE(IsUnread(m_bob));
}

TEST_F(ChatConversations, ANewMessageOfTheCurrentConversationIsAppendedToItsPage) {
    Open(m_bob);
    const std::size_t calls = PageCallCount();
    // The third argument tells whether the text is incoming; false makes it one the user sent.
    const auto mine = Text(m_bob, L"mine", false);
    const auto theirs = Text(m_bob, L"theirs");
    Store({mine, theirs});
    EXPECT_EQ(PageCalls(calls), (std::vector<std::string>{"appendNewMsg " + mine->GetHistoryId(),
                                                          "appendNewMsg " + theirs->GetHistoryId()}));
    const auto appended = ArgumentsOf("appendNewMsg");
    ASSERT_EQ(appended.size(), 2u);
    // The first index picks the call and the second its argument: 0 is the history id, 1 the
    // message's markup.
    EXPECT_NE(appended[1][1].find("theirs"), std::string::npos);
}

// Each item travels with its own notification: none waits in a queue that could fill.
TEST_F(ChatConversations, SixItemsAddedFromAnotherThreadBeforeTheUiThreadRunsAreAllAppendedInOrder) {
    Open(m_bob);
    const std::size_t calls = PageCallCount();
    std::vector<std::shared_ptr<CHistoryItem>> items;
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        items.push_back(Text(m_bob, L"text " + std::to_wstring(i)));
        expected.push_back("appendNewMsg " + items.back()->GetHistoryId());
    }
    // The listener is fetched on the UI thread, but its OnItemAdded is then called from another
    // one.
    const auto listener = m_ui.OnUi([&] { return Dialog().GetHistoryListener(); });
    ASSERT_TRUE(listener);
    // The UI thread sits in join while the second thread reports all six items, so it can handle
    // none of them in between. All six are pending at once when RunUntilIdle starts, which is what
    // would overfill a short queue or upset the order.
    m_ui.OnUi([&] {
        std::thread history([&] {
            for (const auto& item : items) {
                listener->OnItemAdded(item);
            }
        });
        history.join();
    });
    m_ui.RunUntilIdle();
    EXPECT_EQ(PageCalls(calls), expected);
}

// One row gives the setting, the direction of the text and whether a tab is expected. For example,
// true, false, false is a text the user sent with the setting on, which opens nothing.
struct NewConversationCase {
    const char* name;
    bool openConversations;
    bool incoming;
    bool tab;
};

class ANewContactsMessage : public ChatConversations, public ::testing::WithParamInterface<NewConversationCase> {};

TEST_P(ANewContactsMessage, OpensATabOnlyForAnIncomingTextWithOpenConversationsOn) {
    const auto& param = GetParam();
    m_settings->SetOpenConversations(param.openConversations);
    Open();
    // The window starts hidden, so if it is visible later, the stored text brought it up.
    ASSERT_FALSE(Visible());
    Store({Text(m_bob, L"hello", param.incoming)});
    if (param.tab) {
        EXPECT_EQ(TabKeys(), std::vector<std::string>{m_bob->GetKey()});
        EXPECT_EQ(Current(), m_bob->GetKey()) << "the only conversation is shown";
        EXPECT_TRUE(Visible());
    } else {
        EXPECT_EQ(TabKeys(), std::vector<std::string>{});
        EXPECT_FALSE(Visible());
    }
}

// The generator names each test after its row instead of its index. GoogleTest accepts only
// letters, digits and underscores there, so a new row's name must keep to those.
INSTANTIATE_TEST_SUITE_P(Cases, ANewContactsMessage,
                         ::testing::Values(NewConversationCase{"ReceivedWithTheSettingOn", true, true, true},
                                           NewConversationCase{"ReceivedWithTheSettingOff", false, true, false},
                                           NewConversationCase{"SentWithTheSettingOn", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatConversations, ClosingTheCurrentConversationHandsOverToATabLeftAndTheLastHidesTheWindow) {
    Open(m_bob);
    OpenIn(m_carol, true);
    // Carol is current here, so closing her tab must also choose a successor; bob's is the one tab
    // left.
    CloseTab(m_carol);
    EXPECT_EQ(TabKeys(), std::vector<std::string>{m_bob->GetKey()});
    EXPECT_EQ(Current(), m_bob->GetKey());
    EXPECT_EQ(Title(), L"bob - conversations");
    EXPECT_TRUE(Visible());
    // With no tab left to take over, the current key becomes empty and the window is hidden.
    CloseTab(m_bob);
    EXPECT_EQ(TabKeys(), std::vector<std::string>{});
    EXPECT_EQ(Current(), "");
    EXPECT_FALSE(Visible());
}

// The key of a closed conversation does not stay current: opened again, it is switched to afresh.
TEST_F(ChatConversations, AConversationClosedAndOpenedAgainRebuildsItsPageTitleDraftAndButtons) {
    Open(m_bob);
    m_ui.OnUi([&] { Dialog().SetDraft(L"unsent"); });
    CloseTab(m_bob);
    ASSERT_FALSE(Visible());
    const std::size_t documents = Documents();
    m_ui.OnUi([&] {
        // A wrong title and a disabled Send button are planted while the window is hidden. They
        // would still be there if reopening bob were taken for a return to the current
        // conversation and skipped the switch.
        SetWindowText(m_window, L"stale");
        EnableWindow(GetDlgItem(m_window, CTextingDialog::kSend), false);
    });
    OpenIn(m_bob, true);
    EXPECT_EQ(Documents(), documents + 1);
    EXPECT_EQ(Title(), L"bob - conversations");
    // The draft went with the closed conversation, so "unsent" does not come back.
    EXPECT_EQ(Draft(), L"");
    EXPECT_TRUE(m_ui.IsEnabled(m_window, CTextingDialog::kSend));
    EXPECT_EQ(TabKeys(), std::vector<std::string>{m_bob->GetKey()});
}

// The page shows the receipt of a sent message by its history id, which the store finds by its server id.
TEST_F(ChatConversations, BobsReceiptTurnsTheSentMessagesIconFromPendingToDelivered) {
    Open(m_bob);
    const auto sent = Text(m_bob, L"to bob", false);
    // The delivery status below names the message by its server id, so the test means nothing
    // without one.
    ASSERT_FALSE(sent->GetUniqueServerId().empty());
    Store({sent});
    const auto appended = ArgumentsOf("appendNewMsg");
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_NE(appended[0][1].find("ts_out_pending_icon"), std::string::npos);
    // The status arrives on a thread other than the UI's, so the page hears of it only once
    // RunUntilIdle has run.
    std::thread network([&] { m_history->UpdateDeliveryStatus(m_bob, sent->GetUniqueServerId(), 0, false, 16); });
    network.join();
    m_ui.RunUntilIdle();
    EXPECT_EQ(ArgumentsOf("setMsgReceipt"),
              (std::vector<std::vector<std::string>>{{sent->GetHistoryId(), "ts_out_icon"}}));
}

TEST_F(ChatConversations, AReadStateChangeOfTheCurrentConversationTellsThePage) {
    Open(m_bob);
    const auto text = Text(m_bob, L"hello");
    const auto other = Text(m_carol, L"hi");
    Store({text, other});
    m_ui.OnUi([&] {
        m_history->SetItemRead(text, true);
        m_history->SetItemRead(other, true);
        m_history->SetItemRead(text, false);
    });
    // Three changes give two calls, since carol's message is not on the page. The second argument
    // is "1" for read and "0" for unread.
    EXPECT_EQ(ArgumentsOf("notifyReadStateChanged"),
              (std::vector<std::vector<std::string>>{{text->GetHistoryId(), "1"}, {text->GetHistoryId(), "0"}}));
}

// The list gave the contact a new object: the record takes it and keeps what the user had.
TEST_F(ChatConversations, AContactChangeThatReplacesTheRecordKeepsItsDraftUnreadMarkAndOldestLoaded) {
    // Stored before the window opens, so that carol's page has an oldest loaded message to
    // remember.
    Store({Text(m_carol, L"old")});
    Open(m_carol);
    m_ui.OnUi([&] { Dialog().SetDraft(L"draft"); });
    OpenIn(m_bob, true);
    // Opened without activation while bob is current, which gives carol's record its unread mark.
    OpenIn(m_carol, false);
    // The record is copied out, so later changes to the dialog's own record cannot alter what is
    // compared against.
    const auto before = m_ui.OnUi([&] { return *Dialog().GetConversations().Find(m_carol->GetKey()); });
    ASSERT_TRUE(before.oldestLoaded);
    // A different object with the same name: the record has to be found by key, not by pointer.
    auto replacement = std::make_shared<BUDDY_::CBuddy>(L"carol", m_list->GetModelLockPtr());
    replacement->SetInList(true);
    m_list->RemoveItem(*m_carol);
    ASSERT_TRUE(m_list->AddItem(replacement));
    // Called directly from a second thread and not through OnUi, so the record is looked at only
    // after the UI has run until idle.
    std::thread contacts([&] { Dialog().OnContactChanged(replacement); });
    contacts.join();
    m_ui.RunUntilIdle();
    const auto after = m_ui.OnUi([&] { return *Dialog().GetConversations().Find(m_carol->GetKey()); });
    EXPECT_EQ(after.contact, replacement);
    EXPECT_EQ(after.draft, L"draft");
    EXPECT_EQ(after.unread, 1);
    ASSERT_TRUE(after.oldestLoaded);
    EXPECT_EQ(after.oldestLoaded->value, before.oldestLoaded->value);
}

// The window hands its listener slot back: a window made after it, as the heartbeat's restart makes one, is told.
TEST_F(ChatConversations, AWindowMadeAfterTheFirstOneWentIsToldOfNewMessages) {
    Open(m_bob);
    m_ui.OnUi([&] {
        // The dialog object goes first and then the window that owned it, while the history and
        // its listener slot live on for the next Open.
        m_dialog.reset();
        DestroyWindow(m_owner);
    });
    Open(m_bob);
    const std::size_t calls = PageCallCount();
    const auto text = Text(m_bob, L"after the restart");
    Store({text});
    EXPECT_EQ(PageCalls(calls), std::vector<std::string>{"appendNewMsg " + text->GetHistoryId()});
}

// The list names the open conversations by display name without regard to case; a pick selects one, and an id the
// list did not show does nothing.
TEST_F(ChatConversations, TheConversationListShowsTheOpenConversationsInOrderAndAPickSelectsOne) {
    const auto alice = Contact(L"Alice");
    // Opened in the order carol, bob, Alice, so the order expected of the list cannot come from
    // the order of the tabs.
    Open(m_carol);
    OpenIn(m_bob, true);
    OpenIn(alice, false);
    std::vector<std::wstring> shown;
    std::vector<UINT> ids;
    // Stands in for the popup menu: it copies the entries while the menu exists and returns 0, so
    // nothing is picked yet. Each showing adds to both vectors, which is why they are compared
    // before the list is shown again.
    m_client.On<&CClient::TrackPopupMenu>([&](HMENU menu, HWND target, POINT) {
        EXPECT_EQ(target, m_window);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            shown.push_back(GetMenuString(menu, static_cast<UINT>(i), MF_BYPOSITION));
            ids.push_back(GetMenuItemID(menu, i));
        }
        return 0;
    });
    const auto pick = [&](UINT id) { m_ui.OnUi([&] { SendMessage(m_window, WM_COMMAND, id, 0); }); };
    pick(CTextingDialog::kConversationList);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Alice", L"bob", L"carol"}));
    // The ids run on from 0x7F00 in the order shown, so 0x7F02 is carol and 0x7F03 is the first id
    // past the three entries.
    EXPECT_EQ(ids, (std::vector<UINT>{0x7F00, 0x7F01, 0x7F02}));
    pick(0x7F03);
    EXPECT_EQ(Current(), m_bob->GetKey());
    // A pick uses up the list it belongs to, so the list is shown again before the next one.
    pick(CTextingDialog::kConversationList);
    pick(0x7F02);
    EXPECT_EQ(Current(), m_carol->GetKey());
    EXPECT_EQ(SelectedTab(), m_carol->GetKey());
    // 0x7F00 was Alice in the last list, but the pick of carol has already used that list up.
    pick(0x7F00);
    EXPECT_EQ(Current(), m_carol->GetKey()) << "the list's contacts went with the pick";
}

// The oldest message shown is told apart from the others of its second: none of thirty stored in one second across
// a page's edge is skipped or shown twice.
TEST_F(ChatConversations, LoadingOlderMessagesShowsEachOfAThousandOnceAlsoWhereThirtyShareASecond) {
    const std::vector<std::string> ids = StoreThousandTexts();
    Open(m_bob);
    std::string shown = m_ui.OnUi([&] { return View().CallsOf("LoadDocument").back().text; });
    EXPECT_NE(shown.find("get_some"), std::string::npos);
    // At 25 messages a page, the first page and 39 answers make up the thousand. The fortieth
    // click therefore adds nothing, and the size check below expects 39 calls from 40 clicks.
    for (int click = 0; click < 40; ++click) {
        m_ui.OnUi([&] { View().CallExternal("LoadNextPage", Json::Value(Json::arrayValue)); });
        m_ui.RunUntilIdle();
    }
    const auto older = ArgumentsOf("insertOlderMsgs");
    ASSERT_EQ(older.size(), 39u);
    for (const auto& arguments : older) {
        // The first argument is the markup of the older messages. Joining the pieces in any order
        // will do, since the ids are only counted.
        shown += arguments[0];
    }
    // The last answer says that nothing older is left, and the element that asks for more is
    // removed exactly once.
    EXPECT_EQ(older.back()[1], "false");
    EXPECT_EQ(ArgumentsOf("removeElementById"), std::vector<std::vector<std::string>>{{"get_some"}});
    int wrong = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The closing quote is part of the mark, so an id that begins with another id is not
        // counted for it.
        const std::string mark = "id=\"" + ids[i] + "\"";
        std::size_t count = 0;
        for (auto at = shown.find(mark); at != std::string::npos; at = shown.find(mark, at + 1)) {
            ++count;
        }
        // The counter grows only for a message not shown exactly once. Only the first five are
        // reported one by one, while the final check still sees the full number.
        if (count != 1 && ++wrong <= 5) {
            ADD_FAILURE() << "message " << i << " shown " << count << " times";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ChatConversations, OpenedAtAnItemTheConversationShowsAPageBeforeItAndEveryMessageFromIt) {
    std::vector<std::shared_ptr<CHistoryItem>> texts;
    for (int i = 0; i < 40; ++i) {
        texts.push_back(Text(m_bob, L"text " + std::to_wstring(i)));
        texts.back()->SetRead(true);
        // Written straight to the storage, so there is no queue to wait for before the
        // conversation is opened.
        m_history->GetStorage()->AddItem(texts.back());
    }
    // Another contact is current first, so opening at the item has to switch the conversation and
    // the selected tab as well.
    Open(m_carol);
    m_ui.OnUi([&] { View().CompleteDocument(); });
    m_ui.OnUi([&] { Dialog().OpenConversationAtItem(texts[30], true); });
    m_ui.RunUntilIdle();
    EXPECT_EQ(Current(), m_bob->GetKey());
    EXPECT_EQ(SelectedTab(), m_bob->GetKey());
    const std::string page = m_ui.OnUi([&] { return View().CallsOf("LoadDocument").back().text; });
    // The page before message 30 holds 25 messages, 5 to 29, so 4 is the first one left out.
    // Messages 30 to 39 follow without a limit, which makes 35 in all.
    EXPECT_EQ(page.find("id=\"" + texts[4]->GetHistoryId() + "\""), std::string::npos);
    for (const int shown : {5, 29, 30, 39}) {
        EXPECT_NE(page.find("id=\"" + texts[shown]->GetHistoryId() + "\""), std::string::npos) << shown;
    }
    const std::size_t calls = PageCallCount();
    m_ui.OnUi([&] { View().CompleteDocument(); });
    // The scroll to the item waits for the document: it is the single call made, and it comes only
    // once the view reports the page complete.
    EXPECT_EQ(PageCalls(calls), std::vector<std::string>{"scrollDownTo " + texts[30]->GetHistoryId()});
}

}  // namespace
