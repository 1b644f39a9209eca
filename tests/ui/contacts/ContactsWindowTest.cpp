/*
 * Drives the contacts window with typed text, mouse input and window messages, and checks its
 * search bar, banner, tabs, talk button and saved selection. A test sets client results, settings
 * and contacts first, then calls Open; the two derived fixtures do this in SetUp. Calls on the
 * window are wrapped in m_ui.OnUi, and RunUntilIdle lets the work they leave behind finish before
 * the next check. What the window asks of the client is read back from the call records of
 * m_client, which also supplies the answers the window acts on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "contacts/CHiddenGroup.h"
#include "messaging/CMessageOut.h"
#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/ui/contacts/ContactsWindowFixture.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/CFavTabDlg.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/talk/CMessageButton.h"

namespace {

using namespace plat;

// Adds contacts and lookups to the shared window fixture. The three contact pointers stay null
// until FillList runs, so a test that names them has to call it first.
class ContactsWindow : public test::ContactsWindowFixture {
protected:
    // The list's order is the contact list's key order.
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // The tests run this ahead of Open, so the window's first listing already holds the three
    // contacts.
    void FillList() {
        m_bob = Contact(L"bob");
        m_carol = Contact(L"carol");
        m_dave = Contact(L"dave");
    }
    // The idle run lets the bar settle before a test types into it. In gateway mode the same call
    // leaves the bar hidden.
    void ShowSearch() {
        m_ui.OnUi([&] { Window().ShowSearchBar(true); });
        m_ui.RunUntilIdle();
    }
    std::wstring Search() {
        return m_ui.OnUi([&] { return Window().GetSearchText(); });
    }
    // Converts the screen rectangle to the window's client coordinates by mapping its two corners
    // as two points. A top of 0 therefore means the control touches the upper edge of the client
    // area.
    RECT RectOf(HWND control) {
        return m_ui.OnUi([&] {
            RECT rect;
            GetWindowRect(control, &rect);
            MapWindowPoints(nullptr, Window().GetHwnd(), reinterpret_cast<POINT*>(&rect), 2);
            return rect;
        });
    }
    HWND Frame() {
        return m_ui.OnUi([&] { return Window().GetTabFrame().GetHwnd(); });
    }
    // Recognises the tab by the favourites list among its controls, not by its position in the
    // frame, and gives a null handle when no child has one. It needs the window open.
    HWND FavouritesWindow() {
        return m_ui.OnUi([&] {
            const HWND frame = Window().GetTabFrame().GetHwnd();
            for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (GetDlgItem(child, CFavTabDlg::kList)) {
                    return child;
                }
            }
            return HWND{};
        });
    }
    // As a click on its tab in the strip does.
    void ChooseTab(HWND tab) {
        m_ui.OnUi([&] { Window().GetTabFrame().DisplayTab(tab); });
    }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    std::shared_ptr<BUDDY_::CBuddy> m_dave;
};

// The stored search text is the lower-cased one, so "BoB" is kept as "bob" and still finds the
// contact; a filter in force also brings up the clear button.
TEST_F(ContactsWindow, TypedSearchTextFiltersTheListWithoutRegardToCase) {
    FillList();
    Open();
    ShowSearch();
    m_ui.Type(L"BoB");
    EXPECT_EQ(Search(), L"bob");
    EXPECT_EQ(Listed(), std::vector<std::wstring>{L"bob"});
    EXPECT_TRUE(m_ui.IsVisible(Window().GetHwnd(), CContactsTabbedDlg::kClearButton));
}

// The cases run one after another on the same field, each replacing its text. 99 letters are cut
// to 98, while the same 99 letters fully selected count as no search at all.
TEST_F(ContactsWindow, TheWholeTextSelectedFiltersNothingAndOnlyTheFirst98CharactersCount) {
    struct Case {
        std::wstring text;
        bool selectAll;
        std::wstring search;
    };
    FillList();
    Open();
    ShowSearch();
    const HWND field = Control(CContactsTabbedDlg::kSearchField);
    const std::wstring long99(99, L'a');
    for (const Case& c : {Case{L"car", true, L""}, Case{L"Car", false, L"car"},
                          Case{long99, false, std::wstring(98, L'a')}, Case{long99, true, L""}}) {
        SCOPED_TRACE(c.text.size());
        m_ui.OnUi([&] { SetWindowText(field, c.text); });
        m_ui.RunUntilIdle();
        // EM_SETSEL from 0 to -1 selects the whole text. The text itself does not change here, so
        // the window is told by UM_APPLY_SEARCH to read the field again with the selection in
        // place.
        if (c.selectAll) {
            m_ui.Send(field, 0, EM_SETSEL, 0, -1);
            m_ui.Send(Window().GetHwnd(), 0, CContactsTabbedDlg::UM_APPLY_SEARCH);
        }
        EXPECT_EQ(Search(), c.search);
    }
}

// One key press must undo everything the typing did: the field's text, the stored search, the
// filtered rows and the clear button.
TEST_F(ContactsWindow, EscapeEmptiesTheFieldAndTheFilter) {
    FillList();
    Open();
    ShowSearch();
    m_ui.Type(L"ca");  // with a longer text a single match would take the focus to the talk button
    ASSERT_EQ(Listed(), std::vector<std::wstring>{L"carol"});
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(m_ui.Text(Window().GetHwnd(), CContactsTabbedDlg::kSearchField), L"");
    EXPECT_EQ(Search(), L"");
    EXPECT_EQ(Sorted(Listed()), (std::vector<std::wstring>{L"bob", L"carol", L"dave"}));
    EXPECT_FALSE(m_ui.IsVisible(Window().GetHwnd(), CContactsTabbedDlg::kClearButton));
}

// Hiding the bar has to clear the search too; otherwise the list would stay filtered with no field
// on screen to show why. The test does no idle run of its own after the call.
TEST_F(ContactsWindow, HidingTheBarDropsTheFilterAtOnce) {
    FillList();
    Open();
    ShowSearch();
    m_ui.Type(L"dave");
    ASSERT_EQ(Listed(), std::vector<std::wstring>{L"dave"});
    m_ui.OnUi([&] { Window().ShowSearchBar(false); });
    EXPECT_EQ(Search(), L"");
    EXPECT_EQ(Sorted(Listed()), (std::vector<std::wstring>{L"bob", L"carol", L"dave"}));
    EXPECT_FALSE(m_ui.IsVisible(Window().GetHwnd(), CContactsTabbedDlg::kSearchField));
}

TEST_F(ContactsWindow, ATextEqualAfterLowerCasingRefreshesNoTab) {
    FillList();
    Open();
    ShowSearch();
    m_ui.Type(L"bo");
    ASSERT_EQ(Listed(), std::vector<std::wstring>{L"bob"});
    // The rows would look the same after a needless refresh, so the snapshot is compared instead:
    // it must still be the one taken before "bo" became "BO".
    const auto before = m_ui.OnUi([&] { return Window().GetContactsSnapshotRef(); });
    const HWND field = Control(CContactsTabbedDlg::kSearchField);
    m_ui.OnUi([&] { SetWindowText(field, L"BO"); });
    EXPECT_EQ(Listed(), std::vector<std::wstring>{L"bob"});
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetContactsSnapshotRef(); }), before);
}

// The client has to report gateway mode before Open. The search bar then ignores the request to
// show, and the tab frame and talk button are hidden as well.
TEST_F(ContactsWindow, InGatewayModeTheBarStaysHiddenAndTheStatusLinesStandInForTheList) {
    m_client.SetResult<&CClient::IsGatewayMode>(true);
    Open(220, 120);
    ShowSearch();
    EXPECT_FALSE(m_ui.OnUi([&] { return Window().IsSearchBarVisible(); }));
    EXPECT_FALSE(m_ui.IsVisible(Window().GetHwnd(), CContactsTabbedDlg::kSearchField));
    EXPECT_FALSE(m_ui.IsVisible(Frame()));
    EXPECT_FALSE(m_ui.IsVisible(Window().GetHwnd(), CContactsTabbedDlg::kTalkButton));
    // Nine lines, where a tab parts a label from its value and the first line has none. The long
    // port value and the last line try the right and bottom limits of the small window against the
    // reference picture.
    m_ui.OnUi([&] {
        Window().SetGatewayStatusText(
            L"Radio gateway\nChannel\tDispatch\nPort\t/dev/ttyUSB0 with a long name\nState\tListening\n"
            L"Last call\t12:04\nCalls\t7\nErrors\t0\nUptime\t3 h 12 min\nNever drawn\tbelow the bottom");
    });
    EXPECT_TRUE(m_ui.MatchesReference(Window().GetHwnd(), TALVIK_UI_CONTACTS_REFERENCES "/gateway-status.png"));
}

// The tabs start 3 pixels below the banner: a banner ending at 40 would put the frame's top at 43.
// Without a banner the frame goes back to 0.
TEST_F(ContactsWindow, AnEmptyBannerTextHidesItAndGivesItsHeightBackToTheTabs) {
    Open();
    EXPECT_EQ(RectOf(Frame()).top, 0);
    m_ui.OnUi([&] { Window().SetBanner(L"Try the %new app%https://example.com/app% today", true); });
    const HWND banner = Control(CContactsTabbedDlg::kBanner);
    EXPECT_TRUE(m_ui.IsVisible(banner));
    const RECT shown = RectOf(banner);
    EXPECT_EQ(RectOf(Frame()).top, shown.bottom + 3);
    m_ui.OnUi([&] { Window().SetBanner(L"", false); });
    EXPECT_FALSE(m_ui.IsVisible(banner));
    EXPECT_EQ(RectOf(Frame()).top, 0);
}

TEST_F(ContactsWindow, ABannerLinkIsCountedAndOpenedAndItsCloseBoxClosesIt) {
    m_client.SetResult<&CClient::GetNetworkName>(std::string("acme"));
    Open();
    // The recorder must exist before the link message is sent, since it can only report processes
    // started during its life. The link's address is then the last argument of the one recorded
    // start.
    ScopedProcessRecorder starts;
    static const wchar_t kTarget[] = L"https://example.com/app";
    m_ui.Send(Window().GetHwnd(), 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kTarget), 0);
    EXPECT_EQ((m_client.LastArgs<std::string, std::string, std::string, int>("TrackEvent")),
              std::make_tuple(std::string("dh_promo_click"), std::string("dh_promo_network"), std::string("acme"), 1));
    ASSERT_EQ(starts.Started().size(), 1U);
    EXPECT_EQ(starts.Started()[0].back(), "https://example.com/app");
    m_ui.Send(Window().GetHwnd(), 0, UM_LINK_CLOSE);
    EXPECT_EQ(m_client.Calls<&CClient::ClosePromoBanner>(), 1U);
}

// Opens the window with voice activation reported as running and bob selected, so that a press of
// the talk button has both a recipient and something to pause.
class ContactsWindowTalk : public ContactsWindow {
protected:
    void SetUp() override {
        m_settings->SetSaveVoxState(false);
        m_settings->SetVoxEnabled(true);
        FillList();
        m_client.SetResult<&CClient::IsVoxActive>(true);
        Open();
        m_ui.OnUi([&] { Window().SelectItem(m_bob, true, true, true, true); });
        m_ui.RunUntilIdle();
    }
    // Collects the first argument of each SetVoxSwitch call in the order made. The journal index
    // also selects the call's arguments, so {false, true} reads as switched off, then on again.
    std::vector<bool> VoxSwitches() {
        std::vector<bool> switches;
        for (std::size_t i = 0; i < m_client.Journal().size(); ++i) {
            if (m_client.Journal()[i] == "SetVoxSwitch") {
                switches.push_back(std::get<0>(m_client.ArgsAt<bool, bool>(i)));
            }
        }
        return switches;
    }
    // Leaves the mouse button down; the talk button sees no release until Release sends it to the
    // same point.
    void Press() {
        const HWND button = Control(CContactsTabbedDlg::kTalkButton);
        m_ui.OnUi([&] { test::input::Mouse(WM_LBUTTONDOWN, button, {10, 10}); });
        m_ui.RunUntilIdle();
    }
    void Release() {
        const HWND button = Control(CContactsTabbedDlg::kTalkButton);
        m_ui.OnUi([&] { test::input::Mouse(WM_LBUTTONUP, button, {10, 10}); });
        m_ui.RunUntilIdle();
    }
    bool Pressed() {
        return m_ui.OnUi([&] { return Window().GetTalkButton().IsPressed(); });
    }
};

// MessageOutBegin needs a message to return here, since without one the start counts as failed.
// The press then adds a single false to the switches, and true follows only with the release,
// which also stops the transmission.
TEST_F(ContactsWindowTalk, APressWhileVoiceActivationRunsPausesItUntilTheRelease) {
    m_client.SetResult("MessageOutBegin",
                       std::make_shared<MESSAGING::CMessageOut>(&m_client, MESSAGING::Services{}, m_bob, nullptr));
    Press();
    EXPECT_TRUE(Pressed());
    EXPECT_EQ(VoxSwitches(), std::vector<bool>{false});
    const auto [recipients, solo, addressed, sub, reply, error] =
        m_client.LastArgs<std::vector<std::shared_ptr<BUDDY_::CItem>>, std::shared_ptr<BUDDY_::CItem>,
                          std::shared_ptr<BUDDY_::CItem>, std::shared_ptr<BUDDY_::CItem>, std::string, std::wstring*>(
            "MessageOutBegin");
    EXPECT_EQ(recipients, std::vector<std::shared_ptr<BUDDY_::CItem>>{m_bob});
    Release();
    EXPECT_EQ(m_client.Calls<&CClient::StopTransmit>(), 1U);
    EXPECT_EQ(VoxSwitches(), (std::vector<bool>{false, true}));
}

// No result is set for MessageOutBegin, so the start fails. Both switches, off and on, happen
// during the press, and the later release must not add a third.
TEST_F(ContactsWindowTalk, AFailedStartSwitchesVoiceActivationBackAtOnceAndTheButtonDoesNotStayPressed) {
    Press();
    EXPECT_FALSE(Pressed());
    EXPECT_EQ(VoxSwitches(), (std::vector<bool>{false, true}));
    Release();
    EXPECT_EQ(VoxSwitches(), (std::vector<bool>{false, true}));
}

TEST_F(ContactsWindow, TheContactsTabStaysCurrentFromSetUpAndATabSelectionOfAnotherWindowChangesNothing) {
    FillList();
    Open();
    const auto contacts =
        m_ui.OnUi([&] { return std::static_pointer_cast<CContactsTabDlgBase>(Window().GetContactsTab()); });
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetCurrentTab(); }), contacts);
    // The message names the tab frame's window, which is not one of the tabs, so the window has to
    // keep its current tab.
    m_ui.Send(Window().GetHwnd(), 0, CTabbedChildWindow::kTabSelected, reinterpret_cast<WPARAM>(Frame()));
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetCurrentTab(); }), contacts);
}

// The favourites tab's window is the tab frame's child with the favourites list.
TEST_F(ContactsWindow, TheFavouritesTabListsTheFavouritesInTheirOrderAndTalksToItsSelectionOnceChosen) {
    FillList();
    // Carol is added before bob, against the alphabet, so the expected {carol, bob} below can only
    // come from the favourites' own order.
    m_list->GetFavourites()->AddMember(m_carol);
    m_list->GetFavourites()->AddMember(m_bob);
    Open();
    const HWND favourites = FavouritesWindow();
    ASSERT_NE(favourites, nullptr);
    EXPECT_FALSE(m_ui.OnUi([&] { return IsWindowVisible(favourites); }));
    ChooseTab(favourites);
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetCurrentTab()->GetHwnd(); }), favourites);
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetCurrentTab()->GetTitleText(); }), L"Favorites");
    EXPECT_TRUE(Selected().empty());  // its rows came with the rebuild after it came up
    // Row -1 makes LVM_SETITEMSTATE apply to every row at once.
    m_ui.OnUi([&] {
        LVITEM all;
        all.state = LVIS_SELECTED;
        all.stateMask = LVIS_SELECTED;
        SendMessage(GetDlgItem(favourites, CFavTabDlg::kList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(&all));
    });
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"carol", L"bob"}));
    std::set<Item> targets;
    m_ui.OnUi([&] {
        Item group;
        Item third;
        Window().GetTalkTargets(targets, group, third, false);
    });
    EXPECT_EQ(targets, (std::set<Item>{m_bob, m_carol}));
}

// Once "dav" leaves only dave, he is selected and the bar closes with its search. The count of 3
// shows that the other favourites are listed again while his selection survives.
TEST_F(ContactsWindow, ASearchLeavingOneFavouriteSelectsItClosesTheBarAndTheFavouriteStaysSelected) {
    FillList();
    m_list->GetFavourites()->AddMember(m_carol);
    m_list->GetFavourites()->AddMember(m_bob);
    m_list->GetFavourites()->AddMember(m_dave);
    Open();
    ChooseTab(FavouritesWindow());
    ShowSearch();
    m_ui.Type(L"dav");
    EXPECT_FALSE(m_ui.OnUi([&] { return Window().IsSearchBarVisible(); }));
    EXPECT_EQ(Search(), L"");
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"dave"});
    EXPECT_EQ(m_ui.OnUi([&] { return static_cast<CContactsTabDlg&>(*Window().GetCurrentTab()).GetItemCount(); }), 3);
}

TEST_F(ContactsWindow, TheViewKindIsTenWhileAChannelsUsersAreListed) {
    const auto news = Channel(L"news", 2);
    Open();
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetViewKind(); }), 1);
    m_ui.OnUi([&] { Window().ShowChannelUsers(news); });
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetViewKind(); }), 10);
}

class ContactsWindowSelection : public ContactsWindow {
protected:
    void SetUp() override {
        FillList();
        Open();
    }
    // Only the first item is passed with true, which replaces the earlier selection; the rest join
    // it. For bob and dave the calls carry true, then false, and both end up selected.
    void Select(const std::vector<std::shared_ptr<BUDDY_::CBuddy>>& items) {
        m_ui.OnUi([&] {
            bool first = true;
            for (const auto& item : items) {
                Window().SelectItem(item, first, true, true, true);
                first = false;
            }
        });
    }
    // True means the matter is settled, even if there was nothing to select. False means the saved
    // record is kept for another try.
    bool Restore() {
        return m_ui.OnUi([&] { return Window().RestoreSelection(); });
    }
};

// Carol is selected before each restore, so a change of selection proves the record was applied,
// and carol staying selected proves it was not applied twice.
TEST_F(ContactsWindowSelection, TwoSelectedContactsComeBackAfterTheSameUsersNewSignIn) {
    Select({m_bob, m_dave});
    m_ui.OnUi([&] { Window().SaveSelection(); });
    Select({m_carol});
    EXPECT_TRUE(Restore());
    EXPECT_EQ(Sorted(Selected()), (std::vector<std::wstring>{L"bob", L"dave"}));
    Select({m_carol});
    EXPECT_TRUE(Restore());  // the record was used up
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"carol"});
}

// The user name changes between saving and restoring. The record then does not apply, yet Restore
// still answers true because no later try is needed.
TEST_F(ContactsWindowSelection, AnotherUsersSignInRestoresNothing) {
    Select({m_bob});
    m_ui.OnUi([&] { Window().SaveSelection(); });
    Select({m_carol});
    m_client.SetResult<&CClient::GetUsername>(std::string("mallory"));
    EXPECT_TRUE(Restore());
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"carol"});
}

// The recipients come from the stored key list, not from SaveSelection. Its doubled semicolon
// leaves an empty entry, which is skipped: three separators still give two contacts, and voice
// activation is switched on once.
TEST_F(ContactsWindowSelection, SavedVoiceActivationRecipientsAreSelectedAndSwitchItOnWithTheSettingUntouched) {
    m_settings->SetSaveVoxState(true);
    m_settings->SetVoxContact(m_carol->GetKey() + ";;" + m_dave->GetKey() + ";");
    EXPECT_TRUE(Restore());
    EXPECT_EQ(Sorted(Selected()), (std::vector<std::wstring>{L"carol", L"dave"}));
    EXPECT_EQ(m_client.Calls<&CClient::SetVoxSwitch>(), 1U);
    EXPECT_EQ((m_client.LastArgs<bool, bool>("SetVoxSwitch")), std::make_tuple(true, false));
    EXPECT_TRUE(m_settings->GetSaveVoxState());
}

// With status 6 the restore answers false and keeps the record; after the change to status 2 the
// same record brings the channel back. Its user list is closed before the first try, so only the
// restore can have opened it again.
TEST_F(ContactsWindowSelection, ASavedChannelThatCannotBeShownYetKeepsTheRecord) {
    const auto news = Channel(L"news", 6);
    m_ui.OnUi([&] { Window().Refresh(); });
    m_ui.RunUntilIdle();
    m_ui.OnUi([&] { Window().ShowChannelUsers(news); });
    m_ui.OnUi([&] { Window().SaveSelection(); });
    m_ui.OnUi([&] { Window().CloseChannelUsers(); });
    EXPECT_FALSE(Restore());
    news->SetStatusInfo(CStatusRecord{L"", 2});
    EXPECT_TRUE(Restore());
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetShownChannel(); }), news);
}

}  // namespace
