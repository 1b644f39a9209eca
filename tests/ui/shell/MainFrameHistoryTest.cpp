#include <gtest/gtest.h>

#include <memory>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace test {
namespace {

using namespace plat;

// Alice has a text from bob in her history, none from carol.
class MainFrameHistoryTest : public MainFrameFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
        m_bob = Frame().GetBuddyList()->FindItem(L"bob", true);
        ASSERT_TRUE(m_bob);
        ASSERT_TRUE(StoreTextFrom(m_bob, L"see you at six"));
    }
    bool Shows(const std::shared_ptr<CHistoryDlg>& history) { return history && IsWindowVisible(history->m_hWnd); }
    bool ContactsShown() { return IsWindowVisible(Frame().GetContactsWindow()->GetHwnd()); }

    std::shared_ptr<BUDDY_::CItem> m_bob;
};

// The history window takes the contacts window's place on bob's messages; its back button gives it back.
TEST_F(MainFrameHistoryTest, AContactsHistoryTakesTheContactsWindowsPlaceUntilItsBackButton) {
    const auto history = Frame().GetHistoryWindow();
    ASSERT_TRUE(history);
    EXPECT_FALSE(Shows(history));
    ASSERT_TRUE(Frame().ShowHistory(m_bob));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(Shows(history));
    EXPECT_FALSE(ContactsShown());
    EXPECT_EQ(history->GetContact(), m_bob);
    EXPECT_EQ(GetParent(history->m_hWnd), Window());

    PostMessage(GetDlgItem(history->m_hWnd, CHistoryDlg::kBack), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_FALSE(Shows(history));
    EXPECT_TRUE(ContactsShown());
    RequestExit();
}

// A contact without stored messages has no history to show; a search always has its window while the history is on.
TEST_F(MainFrameHistoryTest, AContactWithoutMessagesShowsNothingAndASearchShowsTheWindowWithoutAContact) {
    const auto history = Frame().GetHistoryWindow();
    const auto carol = std::make_shared<BUDDY_::CBuddy>(L"carol", Frame().GetBuddyList()->GetModelLockPtr());
    EXPECT_FALSE(Frame().ShowHistory(carol));
    EXPECT_FALSE(Frame().ShowHistory(nullptr));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_FALSE(Shows(history));

    ASSERT_TRUE(Frame().ShowContactHistory(L"six"));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(Shows(history));
    EXPECT_FALSE(history->GetContact());

    Frame().CloseHistoryView();
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_FALSE(Shows(history));
    EXPECT_TRUE(ContactsShown());

    Frame().GetSettings()->SetEnableHistory(false);
    EXPECT_FALSE(Frame().ShowContactHistory(L"six"));
    RequestExit();
}

// The View menu's History command lists every stored message: the history window without a contact, its filter empty.
TEST_F(MainFrameHistoryTest, TheHistoryCommandShowsEveryStoredMessage) {
    const auto history = Frame().GetHistoryWindow();
    PostMessage(Window(), WM_COMMAND, shell::kCommandHistory, 0);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_TRUE(Shows(history));
    EXPECT_FALSE(ContactsShown());
    EXPECT_FALSE(history->GetContact());
    const HWND filter = GetDlgItem(history->m_hWnd, CHistoryDlg::kFilter);
    EXPECT_TRUE(IsWindowVisible(filter));
    EXPECT_EQ(GetWindowText(filter), L"");
    EXPECT_EQ(SendMessage(GetDlgItem(history->m_hWnd, CHistoryDlg::kList), LVM_GETITEMCOUNT, 0, 0), 1) << "bob's text";
    RequestExit();
}

}  // namespace
}  // namespace test
