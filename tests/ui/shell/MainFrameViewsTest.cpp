#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CChannel.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/chat/CTextingDialog.h"
#include "ui/conversation/history/CHistoryDlg.h"

namespace test {
namespace {

using namespace plat;

constexpr int kAlertText = 1041;

// Alice signed in with a text from bob in her history; her chat window's page in a recording view.
class MainFrameViewsTest : public MainFrameFixture {
protected:
    MainFrameViewsTest() {
        m_webViewFactory = [](HWND parent, const RECT& rect, WebViewEvents events) -> std::unique_ptr<IWebView> {
            return std::make_unique<RecordingWebView>(parent, rect, std::move(events));
        };
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
        m_bob = Frame().GetBuddyList()->FindItem(L"bob", true);
        ASSERT_TRUE(m_bob);
        m_text = StoreTextFrom(m_bob, L"see you at six");
        ASSERT_TRUE(m_text);
    }
    // Whether the contacts window's list shows `item`, read on the UI thread.
    bool ContactsShow(const std::shared_ptr<BUDDY_::CItem>& item) {
        bool shown = false;
        OnUi([&] {
            const auto& snapshot = Frame().GetContactsWindow()->GetContactsSnapshotRef();
            shown = snapshot && snapshot->IndexOf(item) >= 0;
        });
        return shown;
    }
    // Runs the controller's call-alert question on the UI thread without waiting for it; `answer` is set once the
    // dialog ended, `text` then holds its text.
    void AskCallAlertLater(std::shared_ptr<std::atomic<int>> answer, std::shared_ptr<std::wstring> text) {
        Frame().GetUiThread().Post([this, answer, text] {
            bool repeat = false;
            int level = -1;
            const bool sent = Frame().AskCallAlert(m_bob, *text, repeat, level);
            EXPECT_EQ(level, sent ? 0 : -1);
            answer->store(sent ? 1 : 0);
        });
    }

    std::shared_ptr<BUDDY_::CItem> m_bob;
    std::shared_ptr<CTextMessageHistoryItem> m_text;
};

// A conversation that came while the list was not told of it appears once the controller reports it; a report of a
// gone one takes it away.
TEST_F(MainFrameViewsTest, AConversationThatCameOrWentIsShownOrTakenAwayByTheContactsList) {
    const auto list = Frame().GetBuddyList();
    const auto news = list->NewChannel(L"news");
    ASSERT_TRUE(list->AddItem(news));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    ASSERT_FALSE(ContactsShow(news)) << "not told yet";

    Frame().OnConversationChanged(news, false);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(ContactsShow(news));

    ASSERT_TRUE(list->RemoveItem(*news));
    Frame().OnConversationChanged(news, false);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_FALSE(ContactsShow(news));
    RequestExit();
}

// An item changed while the list did not hear of it: the list refreshes, and a report for everything as well.
TEST_F(MainFrameViewsTest, AChangedItemOrTheWholeListIsRefreshed) {
    const auto list = Frame().GetBuddyList();
    const auto carol = list->NewBuddy(L"carol");
    ASSERT_TRUE(list->AddItem(carol));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    ASSERT_FALSE(ContactsShow(carol));
    Frame().RefreshContactViews();
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(ContactsShow(carol));

    ASSERT_TRUE(list->RemoveItem(*carol));
    Frame().OnItemChanged(carol, false);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_FALSE(ContactsShow(carol));
    RequestExit();
}

// The history window's choice of a stored message opens the chat window at it.
TEST_F(MainFrameViewsTest, AStoredMessageChosenOpensTheChatWindowOnItsConversation) {
    const auto chat = Frame().GetChatWindow();
    ASSERT_TRUE(chat);
    OnUi([&] { ShowWindow(chat->m_hWnd, SW_HIDE); });
    Frame().SelectChatContact(m_text, true);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(IsWindowVisible(chat->m_hWnd));
    EXPECT_EQ(chat->GetViewedConversation(), m_bob->GetKey());
    RequestExit();
}

// The history window shown on bob's messages plays none of them.
TEST_F(MainFrameViewsTest, TheHistoryPlaysOnlyWhileItReplaysAMessage) {
    EXPECT_FALSE(Frame().IsHistoryPlaying());
    ASSERT_TRUE(Frame().ShowHistory(m_bob));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(IsWindowVisible(Frame().GetHistoryWindow()->m_hWnd));
    EXPECT_FALSE(Frame().IsHistoryPlaying());
    RequestExit();
}

// The send call-alert dialog runs over the main window: Cancel sends nothing, OK answers the typed text.
TEST_F(MainFrameViewsTest, TheCallAlertDialogAnswersTheTypedTextOnlyForOk) {
    auto answer = std::make_shared<std::atomic<int>>(-1);
    auto text = std::make_shared<std::wstring>();
    AskCallAlertLater(answer, text);
    HWND dialog = OwnedDialog();
    ASSERT_NE(dialog, nullptr);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return answer->load() >= 0; }, 10000));
    EXPECT_EQ(answer->load(), 0);

    answer->store(-1);
    AskCallAlertLater(answer, text);
    dialog = OwnedDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, kAlertText)) << "the box takes the keys, its text selected";
    input::Type(L"call me back");
    ASSERT_TRUE(RunFor(*m_clock, 200));
    PostMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return answer->load() >= 0; }, 10000));
    EXPECT_EQ(answer->load(), 1);
    EXPECT_EQ(*text, L"call me back");
    RequestExit();
}

// Asked on another thread, where no modal dialog can run, the alert counts as cancelled.
TEST_F(MainFrameViewsTest, ACallAlertAskedOffTheUiThreadIsCancelled) {
    std::wstring text;
    bool repeat = false;
    int level = 0;
    EXPECT_FALSE(Frame().AskCallAlert(m_bob, text, repeat, level));
    RequestExit();
}

// The system information travels in problem reports: neither proxy's user name and password are in it.
TEST_F(MainFrameViewsTest, TheSystemInformationTellsLinuxAndNoProxyCredentials) {
    ScopedEnvironment environment("http_proxy", "http://ann:secret@proxy.test:3128/");
    Frame().GetSettings()->SetProxyEnable(true);
    Frame().GetSettings()->SetProxyServer("bob:hidden@relay.test:8080");
    const std::wstring text = Frame().GetSystemInformationText();
    EXPECT_NE(text.find(L" (Linux)\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"Environment proxy enabled (proxy.test:3128)\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"MB proxy enabled (relay.test 8080)\r\n"), std::wstring::npos);
    for (const wchar_t* secret : {L"ann:", L"secret", L"bob:", L"hidden"}) {
        EXPECT_EQ(text.find(secret), std::wstring::npos) << secret;
    }
    RequestExit();
}

}  // namespace
}  // namespace test
