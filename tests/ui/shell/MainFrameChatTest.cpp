#include <gtest/gtest.h>

#include <memory>

#include "contacts/CBuddyList.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/FileBytes.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/conversation/chat/CTextingDialog.h"

namespace test {
namespace {

using namespace plat;

constexpr const wchar_t* kRestartLine = L"Texting heartbeats has stopped, will restart the dialog";

// Alice signed in, her chat window's page in a recording view, which beats only when the test says so.
class MainFrameChatTest : public MainFrameFixture {
protected:
    MainFrameChatTest() {
        m_webViewFactory = [](HWND parent, const RECT& rect, WebViewEvents events) -> std::unique_ptr<IWebView> {
            return std::make_unique<RecordingWebView>(parent, rect, std::move(events));
        };
    }
    std::shared_ptr<BUDDY_::CItem> Bob() { return Frame().GetBuddyList()->FindItem(L"bob", true); }
    void ShowBob() {
        Frame().ShowItemInChat(Bob(), true);
        ASSERT_TRUE(RunFor(*m_clock, 100));
    }
    bool Visible(const std::shared_ptr<CTextingDialog>& chat) {
        return chat && IsWindow(chat->m_hWnd) && IsWindowVisible(chat->m_hWnd);
    }
};

TEST_F(MainFrameChatTest, TheSignInMakesTheChatWindowHiddenTheControllerShowsAConversationAndTheSignOutDestroysIt) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto chat = Frame().GetChatWindow();
    ASSERT_TRUE(chat);
    EXPECT_FALSE(Visible(chat));
    EXPECT_EQ(GetWindow(chat->m_hWnd, GW_OWNER), Window());
    EXPECT_EQ(GetActiveWindow(), Window()) << "made hidden, it leaves the main window active";

    ASSERT_NO_FATAL_FAILURE(ShowBob());
    EXPECT_TRUE(Visible(chat));
    EXPECT_EQ(chat->GetViewedConversation(), Bob()->GetKey());

    const HWND window = chat->m_hWnd;
    ASSERT_TRUE(Frame().SignOut());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    EXPECT_FALSE(Frame().GetChatWindow());
    EXPECT_FALSE(IsWindow(window));
    RequestExit();
}

// A page that beats keeps its window; one that stopped for more than 20 s is replaced by a new window on the
// conversation the user was viewing. A hidden window that was never shown is not watched.
TEST_F(MainFrameChatTest, AChatPageThatStoppedBeatingIsMadeAgainOnTheViewedConversation) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto hidden = Frame().GetChatWindow();
    ASSERT_TRUE(RunFor(*m_clock, 30000));
    EXPECT_EQ(Frame().GetChatWindow(), hidden) << "never shown";

    ASSERT_NO_FATAL_FAILURE(ShowBob());
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(RunFor(*m_clock, 5000));
        Frame().ChatHeartbeat();
    }
    EXPECT_EQ(Frame().GetChatWindow(), hidden) << "beating";
    EXPECT_EQ(m_sink->Count(kRestartLine), 0u);

    ASSERT_TRUE(RunFor(*m_clock, 22000));
    const auto again = Frame().GetChatWindow();
    ASSERT_TRUE(again);
    EXPECT_NE(again, hidden);
    EXPECT_EQ(m_sink->Count(kRestartLine), 1u);
    EXPECT_FALSE(IsWindow(hidden->m_hWnd));
    EXPECT_TRUE(Visible(again));
    EXPECT_EQ(again->GetViewedConversation(), Bob()->GetKey());
    RequestExit();
}

// The chat window's Image button and a dropped file send through the controller: a file that is no picture tells the
// user in a warning box over the main window.
TEST_F(MainFrameChatTest, APictureThatCannotBeReadShowsTheWarningBox) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    ScopedMessageBoxResponder boxes(IDOK);
    WriteFileBytes(m_root / "picture.jpg", "no picture at all");
    OnUi([this] { EXPECT_FALSE(Frame().SendImage({Bob()}, (m_root / "picture.jpg").wstring())); });
    const auto asked = boxes.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, L"Cannot open image to send");
    EXPECT_EQ(asked[0].caption, L"Image sharing has failed");
    EXPECT_EQ(asked[0].type, MB_ICONWARNING);
    RequestExit();
}

}  // namespace
}  // namespace test
