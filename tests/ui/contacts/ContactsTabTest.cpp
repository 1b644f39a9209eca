/*
 * Runs the contacts tab against a host object whose items, users and search text each test sets by
 * hand, and a client that records the calls made to it. Open makes the tab over what the host
 * holds; later changes to the host reach the rows when Rebuild is called. The dialog's methods are
 * called through m_ui.OnUi, on the harness's UI thread. Rows are addressed by position, so the
 * order in which a test fills m_host.items decides what each row number means.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CrosslinkInfo.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/OwnedTooltip.h"
#include "tests/support/ReferenceImage.h"
#include "tests/ui/contacts/ContactsTabFixture.h"

namespace {

using namespace plat;
using Tab = CContactsTabDlg;

// Keeps the contacts in m_contacts beside the host's items, so that a test can still reach one
// after the host's list was reordered or cut.
class ContactsTab : public test::ContactsTabFixture {
protected:
    // Five contacts a to e, one channel and one group, in that order.
    void FillList() {
        for (const wchar_t* name : {L"anna", L"bert", L"carl", L"dora", L"emil"}) {
            m_contacts.push_back(Contact(name));
        }
        // Both vectors share the same contact objects, so an unread id added through m_contacts[1]
        // belongs to the contact in row 1. The rows keep the host's order: row 0 is anna, row 4 is
        // emil.
        m_host.items.assign(m_contacts.begin(), m_contacts.end());
    }
    std::vector<std::shared_ptr<BUDDY_::CBuddy>> m_contacts;
};

TEST_F(ContactsTab, ARebuildWhileTheThumbIsDraggedRunsOnceWhenItIsLetGo) {
    FillList();
    Open();
    const int before = m_host.rebuilds;
    // While tracking is on, a rebuild is remembered but not run: the two calls below leave the
    // count at its old value, and ending the drag runs one for both.
    m_ui.OnUi([&] { Tab().OnScrollTracking(true); });
    Rebuild();
    Rebuild();
    EXPECT_EQ(m_host.rebuilds, before);
    m_ui.OnUi([&] { Tab().OnScrollTracking(false); });
    EXPECT_EQ(m_host.rebuilds, before + 1);
    Rebuild();
    EXPECT_EQ(m_host.rebuilds, before + 2);
}

TEST_F(ContactsTab, ARebuildKeepsTheSelectedItemsWhereverTheirRowsWent) {
    FillList();
    Open();
    SelectRows({1, 3, 4});
    // The selection was bert, dora and emil. The new order is emil, anna, dora, carl, bert, so the
    // three are now in rows 0, 2 and 4: the selection follows the items, not the row numbers.
    m_host.items = {m_contacts[4], m_contacts[0], m_contacts[3], m_contacts[2], m_contacts[1]};
    Rebuild();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 4}));
    m_host.items = {m_contacts[0], m_contacts[2]};
    Rebuild();
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ContactsTab, ASearchOfThreeLettersWithOneHitSelectsItAndLeavesTheFieldAndTwoLettersSelectNothing) {
    FillList();
    Open();
    SelectRows({});
    // The keys column is what the rebuild must append to m_host.searchKeys. Two letters append
    // nothing; dor leaves dora alone in row 0, selects her and appends one false.
    const struct {
        std::wstring search;
        std::vector<int> selected;
        std::vector<bool> keys;
    } kCases[] = {{L"do", {}, {}}, {L"dor", {0}, {false}}};
    for (const auto& test : kCases) {
        m_host.searchKeys.clear();
        m_host.search = test.search;
        Rebuild();
        EXPECT_EQ(Selected(), test.selected) << std::string(test.search.begin(), test.search.end());
        EXPECT_EQ(m_host.searchKeys, test.keys);
    }
}

TEST_F(ContactsTab, EnterOnADisconnectedChannelConnectsItAndOnAConnectedOneShowsItsUsersUnderItsHeader) {
    const auto off = Channel(L"quiet", 0);
    const auto on = Channel(L"news", 2);
    m_host.items = {Contact(L"anna"), off, on};
    m_host.users[on] = {Contact(L"user1"), Contact(L"user2")};
    const HWND tab = Open();
    SelectRows({1});
    FocusRow(1);
    m_ui.Focus(tab, Tab::kList);
    m_ui.Press(VK_RETURN);
    EXPECT_TRUE(off->IsConnected());
    EXPECT_TRUE(m_list->IsUpdating());
    ASSERT_EQ(m_client.Calls<&CClient::ConnectChannel>(), 1);
    const auto& [channel, connect, password] = m_client.LastArgs<&CClient::ConnectChannel>();
    EXPECT_EQ(channel, off);
    EXPECT_TRUE(connect);
    EXPECT_EQ(password, "");
    EXPECT_FALSE(m_ui.IsVisible(tab, Tab::kBack));

    SelectRows({2});
    m_ui.OnUi([&] { Tab().OnActivate(2); });
    EXPECT_EQ(m_ui.OnUi([&] { return Tab().GetShownChannel(); }), on);
    EXPECT_TRUE(m_ui.IsVisible(tab, Tab::kBack));
    EXPECT_EQ(m_ui.OnUi([&] { return Tab().GetItemCount(); }), 2);
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/contacts-tab-channel.png"));

    m_ui.Focus(tab, Tab::kList);
    m_ui.Press(VK_BACK);
    EXPECT_EQ(m_ui.OnUi([&] { return Tab().GetShownChannel(); }), nullptr);
    EXPECT_FALSE(m_ui.IsVisible(tab, Tab::kBack));
    // Closing the view brings the host's items back with the channel in row 2 selected again.
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(ContactsTab, AShownGroupWhoseMembersAllWentClosesByItself) {
    const auto anna = Contact(L"anna");
    const auto team = Group(L"team", {anna});
    m_host.items = {anna, team};
    m_host.users[team] = {anna};
    const HWND tab = Open();
    m_ui.OnUi([&] { Tab().OnActivate(1); });
    ASSERT_EQ(m_ui.OnUi([&] { return Tab().GetShownChannel(); }), team);
    // The group was made with anna as its member; only the host's answer becomes empty here, and
    // that is what closes the view on the next rebuild.
    m_host.users[team] = {};
    Rebuild();
    EXPECT_EQ(m_ui.OnUi([&] { return Tab().GetShownChannel(); }), nullptr);
    EXPECT_FALSE(m_ui.IsVisible(tab, Tab::kBack));
}

TEST_F(ContactsTab, AFailedRoleRequestCancelsAndTheRowsAreBuiltWithoutTheRecord) {
    const auto news = Channel(L"news", 2);
    m_host.items = {news};
    m_host.users[news] = {Contact(L"user1")};
    Open();
    m_ui.OnUi([&] { Tab().ShowChannelUsers(news); });
    ASSERT_EQ(m_roleRequests.size(), 1u);
    EXPECT_EQ(m_roleRequests[0], news);
    EXPECT_TRUE(m_ui.OnUi([&] { return Tab().IsBusy(); }));
    Rebuild();
    EXPECT_EQ(m_roleRequests.size(), 1u) << "a rebuild joins the request on its way";
    const int before = m_host.rebuilds;
    EndRoleRecord(1);
    EXPECT_FALSE(m_ui.OnUi([&] { return Tab().IsBusy(); }));
    EXPECT_EQ(m_host.rebuilds, before + 1);
    EXPECT_EQ(m_ui.OnUi([&] { return Tab().GetItemCount(); }), 1);
    Rebuild();
    // The failure is remembered for the shown channel: another rebuild does not send a new
    // request.
    EXPECT_EQ(m_roleRequests.size(), 1u);
}

TEST_F(ContactsTab, ARoleRecordEndingAfterTheViewClosedReachesNothing) {
    const auto news = Channel(L"news", 2);
    m_host.items = {news};
    Open();
    m_ui.OnUi([&] { Tab().ShowChannelUsers(news); });
    // The view closes with the request still open, so the end reported below has no view left to
    // fill: neither a rebuild nor a busy state may come of it.
    m_ui.OnUi([&] { Tab().CloseChannelUsers(); });
    const int before = m_host.rebuilds;
    EndRoleRecord(0);
    EXPECT_EQ(m_host.rebuilds, before);
    EXPECT_FALSE(m_ui.OnUi([&] { return Tab().IsBusy(); }));
}

TEST_F(ContactsTab, TwoSelectedContactsAreStoredAsTheVoiceActivationRecipientsWhileItRunsAndIsSaved) {
    FillList();
    m_settings->SetSaveVoxState(true);
    m_client.SetResult<&CClient::IsSignedIn>(true);
    m_client.SetResult<&CClient::IsVoxActive>(true);
    Open();
    SelectRows({3, 1});
    m_ui.RunUntilIdle();
    // The keys come in row order although the rows were passed as 3 and 1, and each is closed by a
    // semicolon, the last one too.
    EXPECT_EQ(m_settings->GetVoxContact(), m_contacts[1]->GetKey() + ";" + m_contacts[3]->GetKey() + ";");
    ASSERT_FALSE(m_allowed.empty());
    EXPECT_TRUE(m_allowed.back());
    SelectRows({});
    m_ui.RunUntilIdle();
    EXPECT_FALSE(m_allowed.back());
}

TEST_F(ContactsTab, ASelectionMadeWhileTheHostRestoresOneIsNotStoredAsTheRecipients) {
    FillList();
    m_settings->SetSaveVoxState(true);
    m_client.SetResult<&CClient::IsSignedIn>(true);
    m_client.SetResult<&CClient::IsVoxActive>(true);
    Open();
    m_settings->SetVoxContact("kept;");
    m_host.restoring = true;
    SelectRows({1});
    m_ui.RunUntilIdle();
    EXPECT_EQ(m_settings->GetVoxContact(), "kept;");
    EXPECT_TRUE(m_settings->GetSaveVoxState());
    // The same kind of selection without the restoring flag does replace the stored value, which
    // shows that the flag alone held the first one back.
    m_host.restoring = false;
    SelectRows({2});
    m_ui.RunUntilIdle();
    EXPECT_EQ(m_settings->GetVoxContact(), m_contacts[2]->GetKey() + ";");
}

TEST_F(ContactsTab, SelectingEveryRowUpdatesTheTalkButtonOnce) {
    for (int i = 0; i < 200; ++i) {
        m_host.items.push_back(Contact(L"user" + std::to_wstring(i)));
    }
    Open();
    m_allowed.clear();
    m_ui.OnUi([&] {
        LVITEM all;
        all.state = LVIS_SELECTED;
        all.stateMask = LVIS_SELECTED;
        // An item index of -1 applies the state to every row in one message. All 200 rows change,
        // yet the button is told once, not 200 times.
        SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
    });
    EXPECT_EQ(m_allowed, std::vector<bool>{true});
}

TEST_F(ContactsTab, ABadgeClickSelectsNothingTheWheelMovesTheSelectionAndRightOpensTheHistory) {
    FillList();
    m_contacts[2]->AddUnreadId("m1");
    const HWND tab = Open();
    SelectRows({0});
    FocusRow(0);
    const RECT badge = m_ui.OnUi([&] { return LayoutOf(2).newMessages; });
    ASSERT_GT(badge.right, badge.left);
    m_ui.Click(List(), POINT{(badge.left + badge.right) / 2, (badge.top + badge.bottom) / 2});
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(m_client.Calls<&CClient::OpenNextMessage>(), 1);

    // One notch towards the user goes from row 0 to row 1, counted from the selected row and not
    // from row 2, whose badge was clicked.
    m_ui.Wheel(tab, Tab::kList, -WHEEL_DELTA);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    m_ui.Press(VK_RIGHT);
    ASSERT_EQ(m_client.Calls<&CClient::ShowHistory>(), 1);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::ShowHistory>()), m_contacts[1]);
}

TEST_F(ContactsTab, AHoldOnARowPressesTheTalkButtonOnceUntilTheRelease) {
    FillList();
    Open();
    // The limit is 450 ms: a hold of 449 presses nothing, one of 450 presses once and releases
    // once when the button is let go.
    m_ui.Hold(List(), RowPoint(1), 449);
    EXPECT_EQ(m_presses, 0);
    m_ui.RunFor(1000);  // not a double click
    m_ui.Hold(List(), RowPoint(1), 450);
    EXPECT_EQ(m_presses, 1);
    EXPECT_EQ(m_releases, 1);
}

TEST_F(ContactsTab, TheNoticeStandsForAnEmptyListAndSaysWhenASearchFoundNothing) {
    FillList();
    const HWND tab = Open();
    EXPECT_FALSE(m_ui.IsVisible(tab, Tab::kNotice));
    // No name holds zzz, so no row is left although the host still has five items; the notice
    // takes the place of the list rather than standing beside it.
    m_host.search = L"zzz";
    Rebuild();
    EXPECT_TRUE(m_ui.IsVisible(tab, Tab::kNotice));
    EXPECT_FALSE(m_ui.IsVisible(tab, Tab::kList));
    EXPECT_EQ(m_ui.Text(tab, Tab::kNotice), L"Contact not found");
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/contacts-tab-not-found.png"));
}

TEST_F(ContactsTab, TheRowsAreDrawnNormalAndCompact) {
    FillList();
    m_contacts[1]->AddUnreadId("m1");
    const HWND tab = Open();
    SelectRows({1});
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/contacts-tab-normal.png"));
    SetCompact(true);
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/contacts-tab-compact.png"));
}

TEST_F(ContactsTab, TheMixingStripTellsTheMixingModeOnlyWherePolyphonyIsOn) {
    FillList();
    m_settings->SetEnablePolyphony(true);
    m_client.SetResult<&CClient::GetMixingMode>(true);
    const HWND tab = Open();
    EXPECT_TRUE(m_ui.IsVisible(tab, Tab::kMixing));
    EXPECT_EQ(m_ui.Text(tab, Tab::kMixing), L"Play multiple incoming messages live");
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/contacts-tab-mixing.png"));
    // The client's new answer is set first, because the strip takes its text from it when the tab
    // is told of the change.
    m_client.SetResult<&CClient::GetMixingMode>(false);
    m_ui.OnUi([&] { Tab().OnMixingModeChanged(); });
    EXPECT_EQ(m_ui.Text(tab, Tab::kMixing), L"Play incoming messages one-by-one");
}

TEST_F(ContactsTab, TheMenuCommandsStopSoloOpenTheEmergencyListOrGoToTheHost) {
    FillList();
    const HWND tab = Open();
    SelectRows({2});
    // Both counts are totals over the loop: the emergency list opened by the second case still
    // counts as 1 in the third, and only the last command, which the tab does not take itself,
    // reaches the host.
    const struct {
        int command;
        int hostCommands;
        int emergencyLists;
    } kCases[] = {{Tab::kRemoveSolo, 0, 0}, {Tab::kExitEmergency, 0, 1}, {32800, 1, 1}};
    for (const auto& test : kCases) {
        m_ui.Send(tab, 0, WM_COMMAND, static_cast<WPARAM>(test.command), 0);
        EXPECT_EQ(static_cast<int>(m_host.commands.size()), test.hostCommands) << test.command;
        EXPECT_EQ(m_client.Calls<&CClient::ShowEmergencyList>(), test.emergencyLists) << test.command;
    }
    EXPECT_EQ(m_host.commands.back().item, m_contacts[2]);
}

TEST_F(ContactsTab, OnlyTheLinkedRowsInViewHaveLogoTooltipsAndTheyFollowTheScroll) {
    const auto acme = std::make_shared<CrosslinkInfo>();
    acme->companyName = L"Acme";
    // Far more rows than a page holds, all sharing one crosslink, so a tooltip for each linked row
    // would show as 400 tools.
    for (int i = 0; i < 400; ++i) {
        auto contact = Contact(L"user" + std::to_wstring(1000 + i));
        contact->SetCrosslink(acme);
        m_host.items.push_back(contact);
    }
    const HWND tab = Open();
    const HWND tip = m_ui.OnUi([&] { return test::OwnedTooltip(GetAncestor(tab, GA_ROOT)); });
    ASSERT_TRUE(tip);
    const int perPage = static_cast<int>(m_ui.Send(List(), 0, LVM_GETCOUNTPERPAGE));
    const auto tools = [&] { return static_cast<int>(m_ui.Send(tip, 0, TTM_GETTOOLCOUNT)); };
    // The page count covers the rows fully in view; one more may be cut off at the bottom and have
    // a tooltip too, hence the range from perPage to perPage + 1.
    EXPECT_GE(tools(), perPage);
    EXPECT_LE(tools(), perPage + 1);
    m_ui.Send(List(), 0, LVM_ENSUREVISIBLE, 399, 0);
    m_ui.OnUi([&] { UpdateWindow(List()); });
    const int top = static_cast<int>(m_ui.Send(List(), 0, LVM_GETTOPINDEX));
    ASSERT_GT(top, 0);
    wchar_t text[80] = {};
    TOOLINFO tool;
    tool.hwnd = List();
    tool.uId = 1;
    tool.lpszText = text;
    m_ui.Send(tip, 0, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), L"Acme");
    EXPECT_LE(tools(), perPage + 1);
}

}  // namespace
