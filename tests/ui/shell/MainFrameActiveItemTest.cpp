/*
 * Checks which contact the main window reports as active, and how answering a call alert changes
 * the view, the search and the selection. SetUp signs Alice in, looks up both contacts and stores
 * a text from bob, so that his history can be shown. The tests then act through posted messages or
 * calls run on the UI thread, and let virtual time pass before they look at the outcome. Both end
 * with RequestExit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "history/HistoryTime.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/conversation/alerts/AlertWindowControls.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace test {
namespace {

using namespace plat;

// Both contacts have accounts of their own. Two are needed so that one can be selected while the
// other is in the history or hidden by a search.
constexpr const char* kAliceListsBobAndCarol =
    R"([{"name": "alice", "password": "a", "contacts": ["bob", "carol"]}, {"name": "bob", "password": "b"},)"
    R"( {"name": "carol", "password": "c"}])";

// Alice lists bob and carol, and has a text from bob in her history.
class MainFrameActiveItemTest : public MainFrameFixture {
protected:
    void SetUp() override {
        // A fatal assertion inside the helper only returns from the helper, so without this
        // wrapper SetUp would go on with no signed-in window.
        ASSERT_NO_FATAL_FAILURE(SignInAsAlice(nullptr, kAliceListsBobAndCarol));
        m_bob = Frame().GetBuddyList()->FindItem(L"bob", true);
        m_carol = Frame().GetBuddyList()->FindItem(L"carol", true);
        ASSERT_TRUE(m_bob && m_carol);
        ASSERT_TRUE(StoreTextFrom(m_bob, L"see you at six"));
        m_contacts = Frame().GetContactsWindow();
        ASSERT_TRUE(m_contacts);
    }
    // The search tool is opened first and given 500 ms to appear, since the text goes straight
    // into its field. The second wait lets the list follow the new text before a caller selects in
    // it.
    void Search(const std::wstring& text) {
        PostMessage(Window(), WM_COMMAND, shell::kCommandShowSearchTool, 0);
        ASSERT_TRUE(RunFor(*m_clock, 500));
        OnUi([&] { SetWindowText(GetDlgItem(m_contacts->GetHwnd(), CContactsTabbedDlg::kSearchField), text); });
        ASSERT_TRUE(RunFor(*m_clock, 500));
    }
    void Select(const std::shared_ptr<BUDDY_::CItem>& item) {
        OnUi([&] { m_contacts->SelectItem(item, true, true, true, true); });
    }
    // The names are gathered on the UI thread. OnUi waits until the call is done, so the local
    // vector is complete when it is returned.
    std::vector<std::wstring> Selected() {
        std::vector<std::wstring> names;
        OnUi([&] {
            std::vector<std::shared_ptr<BUDDY_::CItem>> items;
            m_contacts->GetSelectedItems(items);
            for (const auto& item : items) {
                names.push_back(item->GetName());
            }
        });
        return names;
    }
    std::wstring SearchText() {
        std::wstring text;
        OnUi([&] { text = m_contacts->GetSearchText(); });
        return text;
    }
    bool HistoryShown() { return IsWindowVisible(Frame().GetHistoryWindow()->m_hWnd); }

    std::shared_ptr<BUDDY_::CItem> m_bob;
    std::shared_ptr<BUDDY_::CItem> m_carol;
    std::shared_ptr<CContactsHost> m_contacts;
};

// Talk on bob's call alert, with the window minimised on bob's history and a search that hides bob: the window comes
// forward on the contacts window, the search is emptied and bob alone is selected.
TEST_F(MainFrameActiveItemTest, TalkOnAReceivedCallAlertBringsTheWindowForwardOnTheContactSelected) {
    // The text "car" matches carol but not bob, so bob can only be selected later if the search is
    // given up.
    Search(L"car");
    Select(m_carol);
    ASSERT_EQ(SearchText(), L"car");
    ASSERT_TRUE(Frame().ShowHistory(m_bob));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    ASSERT_TRUE(HistoryShown());
    OnUi([this] { ShowWindow(Window(), SW_MINIMIZE); });
    ASSERT_TRUE(IsIconic(Window()));

    const FILETIME time = history::StoredSecondsToFileTime(1700000000);
    ASSERT_TRUE(Frame().GetCallAlertQueue()->Add(m_bob, L"bob", L"call me", 1, time, time, 0, 1, "", "", ""));
    // The message is posted, so the test's thread stays free to run the clock while the alert
    // window opens.
    PostMessage(Window(), CMainFrame::kCallAlertWindow, 1, 0);
    HWND alert = nullptr;
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return (alert = Frame().GetCallAlertWindow()) != nullptr && IsWindowVisible(alert); }, 10000));
    PostMessage(GetDlgItem(alert, conversation::alert_window::kAccept), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunFor(*m_clock, 1000));

    EXPECT_FALSE(IsIconic(Window()));
    EXPECT_EQ(GetForegroundWindow(), Window());
    EXPECT_FALSE(HistoryShown());
    EXPECT_TRUE(IsWindowVisible(m_contacts->GetHwnd()));
    EXPECT_EQ(SearchText(), L"");
    // Comparing the whole list also proves that carol, selected before the alert, is no longer
    // part of the selection.
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"bob"});
    EXPECT_EQ(Frame().GetActiveItem(), m_bob);
    RequestExit();
}

// Read on the test's thread, as the network's threads read it: the contact selected while the contacts window is the
// view (at the next tick), the history window's contact while it is, nothing once signed out.
TEST_F(MainFrameActiveItemTest, TheActiveItemIsTheSelectedContactOrTheHistorysAndNoneSignedOut) {
    Select(m_carol);
    ASSERT_TRUE(RunFor(*m_clock, 1500));
    EXPECT_EQ(Frame().GetActiveItem(), m_carol);

    ASSERT_TRUE(Frame().ShowHistory(m_bob));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(Frame().GetActiveItem(), m_bob);
    Frame().CloseHistoryView();
    ASSERT_TRUE(RunFor(*m_clock, 500));
    // Showing bob's history left the selection in the contacts window alone, so closing it brings
    // carol back without selecting her again.
    EXPECT_EQ(Frame().GetActiveItem(), m_carol);

    OnUi([this] { Frame().SignOut(); });
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    // Leaves time for another tick after the sign-out, so that an item put back by a late update
    // would be noticed.
    ASSERT_TRUE(RunFor(*m_clock, 1500));
    EXPECT_FALSE(Frame().GetActiveItem());
    RequestExit();
}

}  // namespace
}  // namespace test
