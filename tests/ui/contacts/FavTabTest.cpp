#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/CHiddenGroup.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/UiHarness.h"
#include "tests/ui/contacts/ContactsTabFixture.h"
#include "ui/contacts/tabs/CFavTabDlg.h"

namespace {

using namespace plat;
using Tab = CFavTabDlg;

// The favourites tab over the fixture's contact list, whose favourites group holds the favourites.
class FavTab : public test::ContactsTabFixture {
protected:
    // Because the fixture's tab is created here, the cast in Fav holds.
    std::shared_ptr<CContactsTabDlg> MakeTab(const CContactsTabDlg::Services& services) override {
        return std::make_shared<CFavTabDlg>(services, m_host);
    }
    // Before "::" the name lookup passes over functions, so Tab means the alias here, although the
    // fixture also has a method Tab().
    int ListId() const override { return Tab::kList; }

    CFavTabDlg& Fav() { return static_cast<CFavTabDlg&>(Tab()); }
    std::shared_ptr<BUDDY_::CHiddenGroup> Favourites() { return m_list->GetFavourites(); }

    // Five favourite contacts anna to emil, in that order.
    void FillFavourites() {
        for (const wchar_t* name : {L"anna", L"bert", L"carl", L"dora", L"emil"}) {
            Favour(Contact(name));
        }
    }
    // Keeps the item in m_items as well, whose order never changes with the group's. Tests use its
    // index to name a favourite wherever it has moved, and Refill restores the first order from
    // it.
    void Favour(const Item& item) {
        m_items.push_back(item);
        Favourites()->AddMember(item);
    }
    // The order stored in the group, one letter for each member; RowNames gives the order on
    // screen. The two differ while a search filters the rows or a rebuild is still due.
    std::wstring MemberNames() {
        std::wstring names;
        for (const auto& member : Favourites()->GetMembers()) {
            names += member->GetName().substr(0, 1);
        }
        return names;
    }
    std::wstring RowNames() {
        return m_ui.OnUi([&] {
            std::wstring names;
            for (int row = 0; row < Fav().GetItemCount(); ++row) {
                names += Fav().GetItemText(row).substr(0, 1);
            }
            return names;
        });
    }

    // Presses on the row, leaves the drag rectangle and moves to the list's client point; the press comes later than
    // a double click's time after the last.
    void StartDrag(int row, POINT to) {
        m_ui.RunFor(1000);
        const HWND list = List();
        const POINT from = RowPoint(row, 120);
        // The first move of 6 pixels down starts the drag, and the second carries it to the
        // target. The button stays down until Drop.
        const std::pair<UINT, POINT> steps[] = {
            {WM_MOUSEMOVE, from}, {WM_LBUTTONDOWN, from}, {WM_MOUSEMOVE, {from.x, from.y + 6}}, {WM_MOUSEMOVE, to}};
        // Each step is worked off before the next is sent, so the list sees them as separate
        // movements.
        for (const auto& step : steps) {
            m_ui.OnUi([&] { test::input::Mouse(step.first, list, step.second); });
            m_ui.RunUntilIdle();
        }
    }
    // Lets go at the point, with Esc pressed before when asked.
    void Drop(POINT at, bool escape = false) {
        // Esc has to come while the button is still down, as it cancels a drag in progress; the
        // release after it then drops nothing.
        if (escape) {
            m_ui.Press(VK_ESCAPE);
        }
        const HWND list = List();
        m_ui.OnUi([&] { test::input::Mouse(WM_LBUTTONUP, list, at); });
        m_ui.RunUntilIdle();
    }
    void DragTo(int row, POINT to, bool escape = false) {
        StartDrag(row, to);
        Drop(to, escape);
    }
    // The top-level layered windows beside the tab's.
    std::vector<HWND> LayeredWindows() {
        // Goes through all top-level windows in z-order, starting from the first one beside the
        // tab's root window, and keeps those with the layered style. During a drag this finds the
        // picture.
        return m_ui.OnUi([&] {
            std::vector<HWND> found;
            const HWND top = GetAncestor(Tab().GetHwnd(), GA_ROOT);
            for (HWND window = GetWindow(top, GW_HWNDFIRST); window; window = GetWindow(window, GW_HWNDNEXT)) {
                if (static_cast<DWORD>(GetWindowLongPtr(window, GWL_EXSTYLE)) & WS_EX_LAYERED) {
                    found.push_back(window);
                }
            }
            return found;
        });
    }
    // Undoes the moves and removals of the case before, so that every case starts from the first
    // order.
    void Refill() {
        Favourites()->ClearMembers();
        for (const Item& item : m_items) {
            Favourites()->AddMember(item);
        }
        Rebuild();
    }

    std::vector<Item> m_items;
};

TEST_F(FavTab, TheFavouritesAreShownInTheirOwnOrderUnderTheTabsTitle) {
    FillFavourites();
    // Emil is already a member, so this moves him to the front and does not list him twice.
    Favourites()->AddMembersAndResort({m_items[4]}, 0);
    Open();
    EXPECT_EQ(RowNames(), L"eabcd");
    std::wstring title;
    EXPECT_EQ(m_ui.OnUi([&] { return Fav().GetTitle(title); }), 3);
    EXPECT_EQ(title, L"Favorites");
    EXPECT_EQ(m_ui.OnUi([&] { return Fav().GetAccessibleName(); }), L"Favorite contacts list");
}

TEST_F(FavTab, ARebuildKeepsEverySelectedFavouriteAndTheFocusedOneWhereverTheyWent) {
    FillFavourites();
    Open();
    // Rows 1, 3 and 4 are bert, dora and emil. In the new order e d a b c they stand at 3, 1 and
    // 0, and the focus on dora goes from 3 to 1: selection follows the contact, not the row
    // number.
    SelectRows({1, 3, 4});
    FocusRow(3);
    Favourites()->AddMembersAndResort({m_items[4], m_items[3]}, 0);  // e d a b c
    Rebuild();
    EXPECT_EQ(RowNames(), L"edabc");
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Focused(), 1);
}

// The host only records the request to close the bar, so the test empties the search itself. Dora
// then moves from row 0 to row 3 and must still be selected.
TEST_F(FavTab, ASearchOfThreeLettersLeavingOneFavouriteSelectsItClosesTheBarAndItStaysSelected) {
    FillFavourites();
    Open();
    SelectRows({});
    m_host.search = L"dor";
    Rebuild();
    EXPECT_EQ(RowNames(), L"d");
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(m_host.searchKeys, std::vector<bool>{true});
    m_host.search.clear();
    Rebuild();
    EXPECT_EQ(RowNames(), L"abcde");
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(FavTab, TheNoticeSaysWhyTheListIsEmptyAndNothingWhileSignedOutOrSigningOut) {
    const struct {
        bool favourite;
        std::wstring search;
        bool available;
        bool signingOut;
        std::wstring notice;  // as its window text, a line break as a space; empty: no notice
    } kCases[] = {
        {false, L"", true, false, L"No favorites Right-click on contact or channel to add to favorites."},
        {true, L"zzz", true, false, L"Favorite not found"},
        {true, L"", true, false, L""},
        {false, L"", false, false, L""},
        {false, L"", true, true, L""},
    };
    const HWND tab = Open();
    const auto anna = Contact(L"anna");
    // Every case sets group, search, sign-out state and availability anew, and the rebuild comes
    // last so that the notice reflects them all.
    for (const auto& test : kCases) {
        Favourites()->ClearMembers();
        if (test.favourite) {
            Favourites()->AddMember(anna);
        }
        m_host.search = test.search;
        m_host.signingOut = test.signingOut;
        m_ui.OnUi([&] { Fav().SetListAvailable(test.available); });
        Rebuild();
        const std::string label =
            test.notice.empty() ? "no notice" : std::string(test.notice.begin(), test.notice.end());
        EXPECT_EQ(m_ui.IsVisible(tab, Tab::kNotice), !test.notice.empty()) << label;
        if (!test.notice.empty()) {
            EXPECT_EQ(m_ui.Text(tab, Tab::kNotice), test.notice);
            EXPECT_FALSE(m_ui.IsVisible(tab, Tab::kList));
        }
    }
    // The last case left the host signing out, a state without a notice, so everything is set back
    // before the empty tab is compared with its picture.
    Favourites()->ClearMembers();
    m_host.search.clear();
    m_host.signingOut = false;
    m_ui.OnUi([&] { Fav().SetListAvailable(true); });
    Rebuild();
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/favs-tab-empty.png"));
}

TEST_F(FavTab, TalkingIsAllowedForOneToAThousandRecipients) {
    for (int i = 0; i < 1001; ++i) {
        Favour(Contact(L"user" + std::to_wstring(i)));
    }
    Open();
    // Clears all rows through row -1, then selects one row after another. Many reports may arrive
    // on the way, so only the last one, read after the idle run, tells the result.
    const auto selectFirst = [&](int count) {
        m_ui.OnUi([&] {
            LVITEM state;
            state.stateMask = LVIS_SELECTED;
            state.state = 0;
            SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
            state.state = LVIS_SELECTED;
            for (int row = 0; row < count; ++row) {
                SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
            }
        });
        m_ui.RunUntilIdle();
    };
    for (const auto& [count, allowed] : {std::pair{0, false}, {1, true}, {1000, true}, {1001, false}}) {
        selectFirst(count);
        ASSERT_FALSE(m_allowed.empty());
        EXPECT_EQ(m_allowed.back(), allowed) << count;
    }
}

// Anna on row 0 gives no command, the channel with status 0 asks to connect, and the channel with
// status 2 and the group ask for their users. The tab only sends the request to the host, so it
// shows no channel itself at the end.
TEST_F(FavTab, EnterOnADisconnectedChannelAsksToConnectItAndOnAConnectedOneOrAGroupToShowItsUsers) {
    const auto quiet = Channel(L"quiet", 0);
    const auto news = Channel(L"news", 2);
    const auto team = Group(L"team", {Contact(L"ulla")});
    for (const Item& item : {Item(Contact(L"anna")), Item(quiet), Item(news), Item(team)}) {
        Favour(item);
    }
    const HWND tab = Open();
    const struct {
        int row;
        int command;  // 0: none
    } kCases[] = {{0, 0}, {1, Tab::kConnect}, {2, Tab::kShowUsers}, {3, Tab::kShowUsers}};
    for (const auto& test : kCases) {
        // Commands of the row before would spoil the count of one checked below.
        m_host.commands.clear();
        SelectRows({test.row});
        FocusRow(test.row);
        m_ui.Focus(tab, Tab::kList);
        m_ui.Press(VK_RETURN);
        if (test.command == 0) {
            EXPECT_TRUE(m_host.commands.empty()) << test.row;
            continue;
        }
        ASSERT_EQ(m_host.commands.size(), 1u) << test.row;
        EXPECT_EQ(m_host.commands[0].command, test.command);
        EXPECT_EQ(m_host.commands[0].item, m_items[static_cast<std::size_t>(test.row)]);
    }
    EXPECT_EQ(m_ui.OnUi([&] { return Fav().GetShownChannel(); }), nullptr);
}

// Row -1 stands for outside, and a row number for the place before that row's favourite. Dropping
// c and e on row 0 gives "ceabd"; row 5, one past the last, puts a and b at the end as "cdeab".
TEST_F(FavTab, ADropOutsideRemovesTheDraggedFavouritesOnARowMovesThemThereAndBelowTheLastRowToTheEnd) {
    const struct {
        std::vector<int> dragged;
        int drop;
        std::wstring members;
    } kCases[] = {
        {{1, 3}, -1, L"ace"},
        {{2, 4}, 0, L"ceabd"},
        {{0, 1}, 5, L"cdeab"},
        {{4}, 2, L"abecd"},
    };
    FillFavourites();
    Open();
    for (const auto& test : kCases) {
        Favourites()->ClearMembers();
        for (const Item& item : m_items) {
            Favourites()->AddMember(item);
        }
        Rebuild();
        SelectRows(test.dragged);
        m_ui.OnUi([&] { Fav().OnDrop(test.drop); });
        m_ui.RunUntilIdle();
        EXPECT_EQ(MemberNames(), test.members) << test.drop;
        EXPECT_EQ(RowNames(), test.members);
        EXPECT_TRUE(Selected().empty());
    }
}

TEST_F(FavTab, TwoFavouritesDraggedOutsideLeaveAndDraggedOntoTheFirstRowOrBelowTheLastMoveThere) {
    FillFavourites();
    Open();
    // The targets are worked out after Open because RowPoint depends on the rows being in the
    // list.
    const struct {
        POINT to;
        std::wstring members;
    } kCases[] = {
        {{-40, 30}, L"ace"},
        {RowPoint(0, 120), L"bdace"},
        {{120, RowPoint(4).y + 60}, L"acebd"},
    };
    for (const auto& test : kCases) {
        Refill();
        SelectRows({1, 3});
        // Row 3 belongs to the selection, so grabbing it drags bert along with dora.
        DragTo(3, test.to);
        EXPECT_EQ(MemberNames(), test.members) << test.to.y;
        EXPECT_EQ(RowNames(), test.members);
    }
}

// One layered window during the drag and none after it show that the picture is taken down, and
// the selection is the same as before the drag.
TEST_F(FavTab, EscDuringADragChangesNothingAndTakesThePictureAway) {
    FillFavourites();
    Open();
    SelectRows({1, 3});
    StartDrag(3, RowPoint(0, 120));
    EXPECT_EQ(LayeredWindows().size(), 1u);
    Drop(RowPoint(0, 120), true);
    EXPECT_TRUE(LayeredWindows().empty());
    EXPECT_EQ(MemberNames(), L"abcde");
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
}

TEST_F(FavTab, ThePictureOfThreeDraggedFavouritesFadesOutAroundTheGrabPoint) {
    FillFavourites();
    Open();
    SelectRows({1, 2, 3});
    // The picture exists only during the drag, so it is compared before the button is released.
    // The drag then ends with Esc, which leaves the favourites as they were.
    StartDrag(2, RowPoint(2, 160));
    const auto windows = LayeredWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(m_ui.MatchesReference(windows[0], TALVIK_UI_CONTACTS_REFERENCES "/favs-drag-picture.png"));
    Drop(RowPoint(2, 160), true);
}

TEST_F(FavTab, WhileASearchFiltersTheRowsADropLandsBeforeTheItemDroppedOnAmongAllFavourites) {
    FillFavourites();
    Open();
    m_host.search = L"r";  // bert carl dora
    Rebuild();
    ASSERT_EQ(RowNames(), L"bcd");
    SelectRows({2});
    // Row 0 shows bert, so dora goes before him in the full list, behind the hidden anna: "adbce".
    m_ui.OnUi([&] { Fav().OnDrop(0); });
    EXPECT_EQ(MemberNames(), L"adbce");
    SelectRows({0});
    // The filtered rows are now d b c, and 3 lies below the last. Dora goes to the end of all
    // favourites, behind emil, whom the filter hides, and not just behind carl.
    m_ui.OnUi([&] { Fav().OnDrop(3); });
    EXPECT_EQ(MemberNames(), L"abced");
}

TEST_F(FavTab, AMenuCommandThatChangedTheFavouritesRebuildsTheList) {
    FillFavourites();
    const HWND tab = Open();
    SelectRows({1});
    m_host.commands.clear();
    // The group changes before the command is sent, because the host here only records it. The row
    // still shows bert at that moment, so he is the command's item, and the new rows appear
    // without a call to Rebuild.
    Favourites()->RemoveMember(m_items[1]);  // as the window's command 397 does
    m_ui.Send(tab, 0, WM_COMMAND, 397, 0);
    m_ui.RunUntilIdle();
    ASSERT_EQ(m_host.commands.size(), 1u);
    EXPECT_EQ(m_host.commands[0].item, m_items[1]);
    EXPECT_EQ(RowNames(), L"acde");
}

// While inactive the tab keeps its old rows, with anna among them although she has left the group.
// Activating it catches up on the change without a further request.
TEST_F(FavTab, OnlyTheCurrentTabRebuilds) {
    FillFavourites();
    Open();
    m_ui.OnUi([&] { Fav().Deactivate(); });
    Favourites()->RemoveMember(m_items[0]);
    Rebuild();
    EXPECT_EQ(RowNames(), L"abcde");
    m_ui.OnUi([&] { Fav().Activate(); });
    m_ui.RunUntilIdle();
    EXPECT_EQ(RowNames(), L"bcde");
}

}  // namespace
