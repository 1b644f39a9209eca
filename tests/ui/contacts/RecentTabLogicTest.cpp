/*
 * Checks the decisions behind the recents tab without a window: which row a request or a refresh
 * selects, which notice an empty list shows, and the texts, state and layout of the bar for
 * unanswered conversations. Rows stand for conversations and are known by their string keys; -1
 * means no row or no icon. Most tests walk a table of inputs and expected results. Those of the
 * bar's state and layout instead take one UnansweredBar through successive counts, so the order of
 * their steps matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/contacts/tabs/CSelectBuddy.h"
#include "ui/contacts/tabs/RecentSelection.h"
#include "ui/contacts/tabs/RecentsNotice.h"
#include "ui/contacts/tabs/UnansweredBar.h"

namespace test {
namespace {

using contactsui::CSelectBuddy;
using contactsui::RecentsNotice;
using contactsui::UnansweredBar;
using Keys = std::vector<std::string>;

// A conversation's key: each participant's id of 32 characters and ";".
std::string ConversationKey(int participants) {
    // Each participant adds 33 characters, 31 times 'a', a letter of its own and ";", so eight of
    // them give a key of 264.
    std::string key;
    for (int i = 0; i < participants; ++i) {
        key += std::string(31, 'a') + char('a' + i) + ";";
    }
    return key;
}

// The three flags of Set come in the order of the getters checked here: deselecting the others,
// focusing, and the third one.
TEST(RecentSelectBuddy, ANewRequestHasEveryFlagAndAnEmptyNameAndSetReplacesThemAll) {
    CSelectBuddy request;
    EXPECT_EQ(request.GetName(), "");
    EXPECT_TRUE(request.DeselectsOthers());
    EXPECT_TRUE(request.Focuses());
    EXPECT_TRUE(request.GetThird());
    EXPECT_FALSE(request.WasFound());

    request.Set("bob", false, true, false);
    EXPECT_EQ(request.GetName(), "bob");
    EXPECT_FALSE(request.DeselectsOthers());
    EXPECT_TRUE(request.Focuses());
    EXPECT_FALSE(request.GetThird());
}

TEST(RecentSelectBuddy, FindsTheLastRowOfItsKeyAndRecordsWhetherOneWasFound) {
    const std::string eight = ConversationKey(8);
    // The table's last case needs a key longer than the 249 characters it is cut to. Its first row
    // is just that beginning of the key, so a comparison of the beginnings alone could not tell
    // the two rows apart.
    ASSERT_GT(eight.size(), 249u);
    const struct {
        const char* name;
        std::string key;
        Keys rows;
        int row;
    } cases[] = {
        {"the only row", "bob", {"alice", "bob", "carol"}, 1},
        {"the last of two", "bob", {"bob", "alice", "bob"}, 2},
        {"none", "dave", {"alice", "bob"}, -1},
        {"no rows", "bob", {}, -1},
        {"a conversation of eight kept whole", eight, {eight.substr(0, 249), eight}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectBuddy request;
        request.Set(c.key, true, true, true);
        EXPECT_EQ(request.FindRow(c.rows), c.row);
        EXPECT_EQ(request.WasFound(), c.row >= 0);
    }
}

// The same name is set again on purpose: Set clears the found mark even when the request does not
// change.
TEST(RecentSelectBuddy, ANewRequestForgetsThatTheLastOneWasFound) {
    CSelectBuddy request;
    request.Set("bob", true, true, true);
    ASSERT_EQ(request.FindRow({"bob"}), 0);
    request.Set("bob", true, true, true);
    EXPECT_FALSE(request.WasFound());
}

// Selected rows are found by key and not by position, and the result has one flag for each row. In
// "a selected row removed", bob is gone, so only carol at row 1 is selected and the focus is -1
// instead of moving to a neighbour. When two rows share a key, the first alone is selected.
TEST(RecentSelection, TheRowsAreSelectedAgainByTheirKeysAfterARefresh) {
    const struct {
        const char* name;
        Keys rows;
        Keys selected;
        std::string focused;
        std::vector<bool> expected;
        int first;
        int focus;
    } cases[] = {
        {"re-sorted", {"carol", "alice", "bob"}, {"alice", "bob"}, "bob", {false, true, true}, 1, 2},
        {"a selected row removed", {"alice", "carol"}, {"bob", "carol"}, "bob", {false, true}, 1, -1},
        {"each key once", {"bob", "bob"}, {"bob"}, "", {true, false}, 0, -1},
        {"nothing selected", {"alice", "bob"}, {}, "alice", {false, false}, -1, 0},
        {"no focus while signing out", {"alice"}, {"alice"}, "", {true}, 0, -1},
        {"no rows", {}, {"alice"}, "alice", {}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto selection = contactsui::RestoreRecentSelection(c.rows, c.selected, c.focused);
        EXPECT_EQ(selection.selected, c.expected);
        EXPECT_EQ(selection.firstSelected, c.first);
        EXPECT_EQ(selection.focused, c.focus);
    }
}

// The last row is the oldest, so the scan runs from the end and stops at the first hit: for {true,
// false, true, false} it asks row 3, then row 2, and returns 2 although row 0 is unanswered too.
TEST(RecentSelection, TheOldestUnansweredRowIsFoundFromTheLast) {
    const struct {
        std::vector<bool> unanswered;
        int row;
    } cases[] = {
        {{true, false, true, false}, 2},
        {{true, false, false}, 0},
        {{false, false}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        std::vector<int> asked;
        const int row = contactsui::FindOldestUnanswered(static_cast<int>(c.unanswered.size()), [&](int index) {
            asked.push_back(index);
            return bool(c.unanswered[static_cast<std::size_t>(index)]);
        });
        EXPECT_EQ(row, c.row);
        // With no rows the callback is never asked, and there is no first question to check.
        if (!asked.empty()) {
            EXPECT_EQ(asked.front(), static_cast<int>(c.unanswered.size()) - 1) << "the scan starts at the oldest";
        }
    }
}

// The first case meets every condition, and each of the others breaks just one: a text of two
// characters, two rows, no row, a hidden list, or a sign-out under way.
TEST(RecentSelection, OnlyASearchOfThreeCharactersOrMoreLeavingOneShownRowSelectsIt) {
    const struct {
        std::wstring text;
        int rows;
        bool visible;
        bool signingOut;
        bool selects;
    } cases[] = {
        {L"bob", 1, true, false, true},  {L"bo", 1, true, false, false},   {L"bob", 2, true, false, false},
        {L"bob", 0, true, false, false}, {L"bob", 1, false, false, false}, {L"bob", 1, true, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contactsui::SelectsSoleHit(c.text, c.rows, c.visible, c.signingOut), c.selects)
            << c.rows << c.visible << c.signingOut;
    }
}

// Loading comes before the search: while the history is not loaded, an active search still gives
// the loading notice, because nothing can be said yet about hits. Rows, an unavailable list or
// signing out give no notice, and its key is empty.
TEST(RecentsNoticeChoice, TheNoticeSaysWhyTheListIsEmpty) {
    const struct {
        const char* name;
        contactsui::RecentsListState state;
        RecentsNotice notice;
        std::string key;
    } cases[] = {
        {"empty history", {0, true, false, false, true}, RecentsNotice::kEmpty, "empty_list"},
        {"nothing found", {0, true, false, true, true}, RecentsNotice::kNotFound, "empty_list_search"},
        {"loading", {0, true, false, false, false}, RecentsNotice::kLoading, "loading_list"},
        {"loading while searching", {0, true, false, true, false}, RecentsNotice::kLoading, "loading_list"},
        {"rows", {3, true, false, true, true}, RecentsNotice::kNone, ""},
        {"list not available", {0, false, false, false, true}, RecentsNotice::kNone, ""},
        {"signing out", {0, true, true, false, false}, RecentsNotice::kNone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto notice = contactsui::ChooseRecentsNotice(c.state);
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(contactsui::RecentsNoticeKey(notice), c.key);
    }
}

// A count text without $s, like the second one, is replaced by the built-in English text, so the
// number has a place to go. CountText fills the first $s only; in markup without one it puts the
// number after the leading %, and in empty markup it returns the number alone.
TEST(UnansweredBarTexts, TheLinksCarryTheirTargetsAndTheCountStandsInItsPlace) {
    EXPECT_EQ(UnansweredBar::CountMarkup(L"Unanswered: $s"), L"%Unanswered: $s%FirstCall%");
    EXPECT_EQ(UnansweredBar::CountMarkup(L"Sin respuesta"), L"%Unanswered: $s%FirstCall%");
    EXPECT_EQ(UnansweredBar::DismissMarkup(L"Dismiss"), L"%Dismiss%Dismiss%");
    const struct {
        std::wstring markup;
        int count;
        std::wstring text;
    } cases[] = {
        {L"%Unanswered: $s%FirstCall%", 3, L"%Unanswered: 3%FirstCall%"},
        {L"%$s of $s%FirstCall%", 12, L"%12 of $s%FirstCall%"},
        {L"%Unanswered%FirstCall%", 3, L"%3Unanswered%FirstCall%"},
        {L"", 3, L"3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnansweredBar::CountText(c.markup, c.count), c.text);
    }
    // Half of what the bar's height leaves over the text's, (22 - 14) / 2 = 4, and 0 rather than a
    // negative margin when the text is taller.
    EXPECT_EQ(UnansweredBar::Margin(22, 14), 4);
    EXPECT_EQ(UnansweredBar::Margin(10, 14), 0);
}

// SetCount tells whether the bar appeared or vanished, not whether the number changed: going 0, 3,
// 2, 0 it returns true for 3 and for the last 0. The argument of GetTabIconIndex says whether the
// recents tab is the current one; there the bar itself is in view and no icon is needed.
TEST(UnansweredBarState, TheBarShowsWhileConversationsAreUnansweredAndTheIconOnlyOnAnotherTab) {
    UnansweredBar bar;
    bar.SetHeightToUse(22);
    EXPECT_EQ(bar.GetTabIconIndex(false), -1);
    EXPECT_FALSE(bar.SetCount(0)) << "a hidden bar stays as it is";

    EXPECT_TRUE(bar.SetCount(3));
    EXPECT_EQ(bar.GetHeight(), 22);
    EXPECT_EQ(bar.GetTabIconIndex(false), UnansweredBar::kAttentionIcon);
    EXPECT_EQ(bar.GetTabIconIndex(true), -1);
    EXPECT_FALSE(bar.SetCount(2)) << "a new count changes only the link's text";
    EXPECT_EQ(bar.GetCount(), 2);

    EXPECT_TRUE(bar.SetCount(0));
    EXPECT_EQ(bar.GetHeight(), 0);
    EXPECT_EQ(bar.GetTabIconIndex(false), -1);
}

// The list keeps one pixel free at the left, right and bottom, and none at the top. With the bar
// shown, its 22 pixels start at 300 - 22 = 278 and the list ends at 277. The dismiss link takes
// its 50 pixels from the right edge, 199 - 50 = 149, and the count's link gets the rest. The
// notice covers the whole client area either way.
TEST(UnansweredBarLayout, TheLinksShareTheBottomAndTheListKeepsItsFrameAboveThem) {
    const plat::RECT client{0, 0, 200, 300};
    UnansweredBar bar;
    bar.SetHeightToUse(22);

    auto layout = bar.Layout(client, 50);
    EXPECT_FALSE(layout.barShown);
    EXPECT_EQ(layout.notice, client);
    EXPECT_EQ(layout.list, (plat::RECT{1, 0, 199, 299}));

    bar.SetCount(3);
    layout = bar.Layout(client, 50);
    EXPECT_TRUE(layout.barShown);
    EXPECT_EQ(layout.notice, client);
    EXPECT_EQ(layout.dismiss, (plat::RECT{149, 278, 199, 300}));
    EXPECT_EQ(layout.unanswered, (plat::RECT{1, 278, 149, 300}));
    EXPECT_EQ(layout.list, (plat::RECT{1, 0, 199, 277}));
}

}  // namespace
}  // namespace test
