/*
 * Exercises the recents tab on a UI thread against a recording client and a host whose fields the
 * tests set. Texts and voice messages are fed into the history, and the tests read back rows,
 * notice, unanswered bar, tab icon, selection and playback. Calls on the tab go through m_ui.OnUi
 * so that they run on its own thread, while results that arrive later are awaited with WaitFor.
 * Client results and settings that a tab should start with are set before Open.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "contacts/CBuddyListSnapshot.h"
#include "history/CMessageFromHistory.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "tests/ui/contacts/RecentTabFixture.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;
using Tab = CRecentTabDlg;

// Tab() calls the fixture's accessor, while Tab:: names the alias of the dialog class: name lookup
// before a double colon ignores functions, so the two can share the name.
class RecentTab : public test::RecentTabFixture {
protected:
    RecentTab() {
        // Stands in for playback: it notes the history id of the item to be played and reports
        // success. A message that is no replay from the history, or has no item, is noted as "?",
        // which fails a comparison with a real id.
        m_client.On<&CClient::PlayStoredMessage>([this](const std::shared_ptr<MESSAGING::CMessageIn>& message) {
            const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
            m_played.push_back(replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "?");
            return true;
        });
    }

    // A text from each of bob, carol and dave, in that order.
    void ThreeTexts() {
        // Bob's text is the oldest, so in the newest-first list dave is row 0, carol row 1 and bob
        // row 2. The tests below rely on these indexes.
        ReceiveText(m_bob, L"hi");
        ReceiveText(m_carol, L"yo");
        ReceiveText(m_dave, L"hey");
    }
    HWND Link(int id) { return m_ui.Item(Tab().GetHwnd(), id); }
    // What the link's markup reads, without its targets' marks.
    std::wstring LinkText(int id) { return m_ui.Text(Tab().GetHwnd(), id); }
    void ClickLink(int id) {
        const HWND link = Link(id);
        // Sends the tab the message of an activated link directly, with the link's window handle
        // as the parameter that tells which one, so no point inside the markup has to be found.
        m_ui.Send(Tab().GetHwnd(), 0, UM_LINK_ACTIVATED, 0, reinterpret_cast<LPARAM>(link));
        m_ui.RunUntilIdle();
    }
    int TabIcon() {
        return m_ui.OnUi([&] { return Tab().GetTabIconIndex(); });
    }
    // Clicks the play zone of the row.
    void ClickPlay(int row) {
        const RecentRowLayout layout = LayoutOf(row);
        // A fatal assertion in a helper leaves the helper alone; the test goes on without the
        // click.
        ASSERT_FALSE(IsRectEmpty(&layout.play)) << "row " << row << " shows its play button";
        m_ui.Click(List(),
                   POINT{(layout.play.left + layout.play.right) / 2, (layout.play.top + layout.play.bottom) / 2});
    }
    // The worker answers in order: once a later item is stored, the request before it was answered.
    void LetTheWorkerAnswer() {
        SendText(m_dave, L"later");
        m_ui.RunUntilIdle();
    }
    std::string PlayingKey() {
        return m_ui.OnUi([&] { return Tab().GetPlayingKey(); });
    }

    std::vector<std::string> m_played;
};

TEST_F(RecentTab, TextsFromThreePartnersGiveThreeRowsNewestFirstWithTheirAges) {
    Open();
    ThreeTexts();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Just the name and its following blank are compared, since the age behind them depends on the
    // clock.
    EXPECT_EQ(rows[0].substr(0, 5), L"dave ");
    EXPECT_EQ(rows[1].substr(0, 6), L"carol ");
    EXPECT_EQ(rows[2].substr(0, 4), L"bob ");
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(Notice(), L"");
}

// What stands in for an empty list: the history's state and the search decide.
TEST_F(RecentTab, TheNoticeOfAnEmptyListTellsWhetherTheHistoryIsEmptyLoadingOrTheSearchFoundNothing) {
    const struct {
        const char* what;
        bool history;
        bool text;
        const wchar_t* search;
        const wchar_t* notice;
    } cases[] = {
        {"empty history", true, false, L"", L"History is empty"},
        {"no history yet", false, false, L"", L"Loading recent messages..."},
        {"a search that misses", true, true, L"zzz", L"Recent message not found"},
        {"a search that hits", true, true, L"bob", L""},
    };
    // Each case opens a tab of its own and destroys it at the end. The two cases without a text
    // come first, because the loop does not empty the history that the later ones fill.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.search = c.search;
        if (!c.history) {
            // Set before Open, so that the tab finds no history from its start; the end of the
            // loop puts the history back for the next case.
            m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        }
        const HWND tab = Open();
        if (c.text) {
            ReceiveText(m_bob, L"hi");
        }
        m_ui.OnUi([&] { Tab().Refresh(); });
        EXPECT_EQ(Notice(), c.notice);
        // A window can be destroyed only by the thread that created it.
        m_ui.OnUi([&] { DestroyWindow(tab); });
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
    }
}

TEST_F(RecentTab, ThreeUnansweredConversationsShowTheBarWithTheirCountAndTheAttentionIconWhileNotCurrent) {
    Open();
    ThreeTexts();
    ASSERT_TRUE(WaitFor([&] { return Tab().GetBarHeight() > 0; }));
    EXPECT_TRUE(m_ui.IsVisible(Tab().GetHwnd(), Tab::kCountLink));
    EXPECT_TRUE(m_ui.IsVisible(Tab().GetHwnd(), Tab::kDismissLink));
    EXPECT_NE(LinkText(Tab::kCountLink).find(L"Unanswered: 3"), std::wstring::npos) << LinkText(Tab::kCountLink);
    EXPECT_NE(LinkText(Tab::kDismissLink).find(L"Dismiss"), std::wstring::npos);
    EXPECT_EQ(TabIcon(), -1) << "none while the tab is current";
    m_ui.OnUi([&] { Tab().Deactivate(); });
    EXPECT_EQ(TabIcon(), 4);
}

// Newest first, each unanswered in bold with its marker, the bar below the rows.
TEST_F(RecentTab, TheTabShowsItsRowsWithTheUnansweredBarBelowThem) {
    const HWND tab = Open();
    ThreeTexts();
    ASSERT_TRUE(WaitFor([&] { return Tab().GetBarHeight() > 0; }));
    // Carol's row is selected so that the picture covers a selected row between two unselected
    // ones.
    SelectRows({1});
    EXPECT_TRUE(m_ui.MatchesReference(tab, TALVIK_UI_CONTACTS_REFERENCES "/recents-tab.png"));
}

TEST_F(RecentTab, TheCountsClickClearsTheSearchAndSelectsTheOldestUnansweredConversation) {
    Open();
    ThreeTexts();
    ASSERT_TRUE(WaitFor([&] { return Tab().GetBarHeight() > 0; }));
    // The search leaves carol alone in the list, so bob, the oldest, can be selected only if the
    // click clears it first: one row becomes three, and bob is row 2.
    m_host.search = L"carol";
    m_ui.OnUi([&] { Tab().Refresh(); });
    ASSERT_EQ(RowCount(), 1);
    ClickLink(Tab::kCountLink);
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(Rows()[2].substr(0, 4), L"bob ");
}

// Three characters or more that leave one row select it and move on as the search key does; fewer only filter.
TEST_F(RecentTab, ASearchThatLeavesOneRowSelectsItAndMovesOnAsTheSearchKeyDoes) {
    Open();
    ThreeTexts();
    // "ca" leaves carol but is too short to select her; "car" selects row 0 and sends one key; "o"
    // is found in both bob and carol, so two rows stay and none is selected.
    const struct {
        const wchar_t* search;
        int rows;
        std::vector<int> selected;
        std::size_t keys;
    } cases[] = {{L"ca", 1, {}, 0}, {L"car", 1, {0}, 1}, {L"o", 2, {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search, c.search + std::wcslen(c.search)));
        // Selection and recorded keys are emptied so that each case shows its own effect.
        SelectRows({});
        m_host.searchKeys.clear();
        m_host.search = c.search;
        m_ui.OnUi([&] { Tab().Refresh(); });
        EXPECT_EQ(RowCount(), c.rows);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(m_host.searchKeys.size(), c.keys);
    }
}

TEST_F(RecentTab, DismissHidesTheBarOnceTheHistoryReportsNothingUnanswered) {
    Open();
    ThreeTexts();
    ASSERT_TRUE(WaitFor([&] { return Tab().GetBarHeight() > 0; }));
    ClickLink(Tab::kDismissLink);
    ASSERT_TRUE(WaitFor([&] { return Tab().GetBarHeight() == 0; }));
    EXPECT_FALSE(m_ui.IsVisible(Tab().GetHwnd(), Tab::kCountLink));
    EXPECT_FALSE(m_ui.IsVisible(Tab().GetHwnd(), Tab::kDismissLink));
    // With unanswered conversations a tab left behind shows an icon; after the dismissal there is
    // none.
    m_ui.OnUi([&] { Tab().Deactivate(); });
    EXPECT_EQ(TabIcon(), -1);
}

// The 20-second timer runs only while the tab is current and repaints the rows, whose ages follow the clock.
TEST_F(RecentTab, TheRowsAgesAdvanceOnTheTwentySecondTimerWhileTheTabIsCurrent) {
    Open();
    const auto text = ReceiveText(m_bob, L"hi");
    const std::wstring before = Rows()[0];
    // Three periods of twenty seconds make one minute, enough for the age to leave the text for
    // less than a minute.
    m_ui.RunFor(3 * Tab::kAgePeriodMs);
    const std::wstring after = Rows()[0];
    EXPECT_NE(before, after);
    EXPECT_EQ(after, L"bob " + m_cucoo.FormatElapsedSince(text->GetTime(), false));
    const bool repaints = m_ui.OnUi([&] {
        // The list is first marked as fully painted, so an update area found afterwards comes from
        // the timer message. All three steps run in one call on the UI thread, which leaves no
        // room for a paint between them.
        ValidateRect(List(), nullptr);
        SendMessage(Tab().GetHwnd(), WM_TIMER, Tab::kAgeTimer, 0);
        RECT update{};
        return GetUpdateRect(List(), &update, false);
    });
    EXPECT_TRUE(repaints);
    // KillTimer succeeds only if the timer exists, which makes it a probe, but it also removes the
    // timer.
    EXPECT_TRUE(m_ui.OnUi([&] { return KillTimer(Tab().GetHwnd(), Tab::kAgeTimer); })) << "running while current";
    m_ui.OnUi([&] {
        // Activating again starts the timer that the probe removed; without this the last check
        // would pass even if Deactivate stopped nothing.
        Tab().Activate();
        Tab().Deactivate();
    });
    EXPECT_FALSE(m_ui.OnUi([&] { return KillTimer(Tab().GetHwnd(), Tab::kAgeTimer); })) << "stopped when left";
}

TEST_F(RecentTab, SigningOutEmptiesTheListAndTheNextSignInFillsItFromTheNewHistory) {
    Open();
    ReceiveText(m_bob, L"hi");
    ASSERT_EQ(RowCount(), 1);
    m_host.signingOut = true;
    m_ui.OnUi([&] { Tab().SetSigningOut(true); });
    EXPECT_EQ(RowCount(), 0);
    NewHistory();
    m_host.signingOut = false;
    m_ui.OnUi([&] {
        Tab().SetSigningOut(false);
        Tab().Refresh();
    });
    // Nothing was received since the sign-out, so this row comes from what the new history holds.
    EXPECT_EQ(RowCount(), 1);
    ReceiveText(m_carol, L"yo");
    EXPECT_EQ(RowCount(), 2) << "the new history tells the tab";
}

TEST_F(RecentTab, PlayOnASelectedUnansweredVoiceRowPlaysItThroughTheControllerAndRemovesItsNewMark) {
    Open();
    const auto voice = ReceiveVoice(m_bob);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 1);
    SelectRows({0});
    ClickPlay(0);
    ASSERT_TRUE(WaitFor([&] { return !m_played.empty(); }));
    EXPECT_EQ(m_played, (std::vector<std::string>{voice->GetHistoryId()}));
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 0);
    // The playing row is known by its contact's key, not by the id of the history item.
    EXPECT_EQ(PlayingKey(), m_bob->GetKey());
    EXPECT_TRUE(LayoutOf(0).play.right > 0) << "the stop button";
    const auto forwarder = m_ui.OnUi([&] { return Tab().GetEndForwarder(); });
    ASSERT_TRUE(forwarder);
    // The recording client plays no sound, so the test reports the end of playback itself.
    forwarder->OnPlayed();
    EXPECT_TRUE(WaitFor([&] { return Tab().GetPlayingKey().empty(); })) << "the end of playback clears the button";
}

TEST_F(RecentTab, StopWhileTheMessageIsStillBeingPreparedPlaysNothing) {
    Open();
    ReceiveVoice(m_bob);
    SelectRows({0});
    const RecentRowLayout layout = LayoutOf(0);
    const POINT play{(layout.play.left + layout.play.right) / 2, (layout.play.top + layout.play.bottom) / 2};
    // Play and stop before the worker can answer.
    m_ui.OnUi([&] {
        // Both clicks run in one call on the UI thread, which handles nothing in between. The
        // second meets a row already set to play and therefore works as stop.
        EXPECT_TRUE(Tab().OnRowClick(play.x, play.y));
        EXPECT_TRUE(Tab().OnRowClick(play.x, play.y));
    });
    // An empty record proves something only after the worker has dealt with the request.
    LetTheWorkerAnswer();
    EXPECT_TRUE(m_played.empty());
    EXPECT_EQ(PlayingKey(), "");
}

TEST_F(RecentTab, AFailedPreparationSoundsTheErrorAndTheButtonReturnsToPlay) {
    Open();
    // The false argument gives a voice message whose preparation fails.
    ReceiveVoice(m_bob, false);
    SelectRows({0});
    ClickPlay(0);
    ASSERT_TRUE(WaitFor([&] { return m_client.Calls<&CClient::PlayNotificationSound>() > 0; }));
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::PlayNotificationSound>()), Tab::kFailureSound);
    EXPECT_TRUE(m_played.empty());
    EXPECT_EQ(PlayingKey(), "");
}

// The keys, as the window looks them up again after a new sign-in.
TEST_F(RecentTab, WithVoiceActivationSavedTwoSelectedRowsStoreBothKeysAndASignInRestoresThem) {
    m_settings->SetSaveVoxState(true);
    m_client.SetResult<&CClient::IsVoxActive>(true);
    Open();
    ThreeTexts();
    SelectRows({0, 1});
    // The keys are stored in row order, each followed by a semicolon: dave is row 0, carol row 1.
    EXPECT_EQ(m_settings->GetVoxContact(), m_dave->GetKey() + ";" + m_carol->GetKey() + ";");
    SelectRows({});
    m_host.restoring = true;
    bool first = true;
    // The flag is true for the first key alone; the second call adds its row to the selection, so
    // both end up selected.
    for (const auto& contact : {m_dave, m_carol}) {
        EXPECT_TRUE(m_ui.OnUi([&] { return Tab().SelectItem(contact, first, true, true, true); }));
        first = false;
    }
    m_host.restoring = false;
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
}

// The talk button and the voice-activation recipients are the current tab's.
TEST_F(RecentTab, BehindAnotherTabTheSelectionChangesNeitherTheTalkButtonNorTheVoiceActivationRecipients) {
    m_settings->SetSaveVoxState(true);
    m_client.SetResult<&CClient::IsVoxActive>(true);
    Open();
    ThreeTexts();
    m_ui.OnUi([&] { Tab().Deactivate(); });
    // A value that no contact here has as its key: a write by the tab while it is behind another
    // would replace it.
    m_settings->SetVoxContact("chosen;");
    const std::size_t allowed = m_allowed.size();
    // Three occasions on which a current tab could report: a changed selection, a new text and a
    // refresh.
    SelectRows({0, 1});
    ReceiveText(m_bob, L"again");
    m_ui.OnUi([&] { Tab().Refresh(); });
    m_ui.RunUntilIdle();
    EXPECT_EQ(m_settings->GetVoxContact(), "chosen;");
    EXPECT_EQ(m_allowed.size(), allowed);
    // Becoming current makes the tab report again, and the rows still selected allow talking.
    m_ui.OnUi([&] { Tab().Activate(); });
    m_ui.RunUntilIdle();
    ASSERT_GT(m_allowed.size(), allowed);
    EXPECT_TRUE(m_allowed.back());
}

TEST_F(RecentTab, ARefreshLeavesTheRowsTheContactsTabListsOfAChannelAsTheyWere) {
    Open();
    ReceiveText(m_bob, L"hi");
    // Stands for the rows of a channel that the contacts tab has put into the host. It holds carol
    // alone, so the two rows counted below are the recents tab's own.
    const auto channelUsers =
        std::make_shared<BUDDY_::CBuddyListSnapshot>(nullptr, false, false, std::vector<Item>{m_carol});
    m_host.snapshot = channelUsers;
    m_ui.OnUi([&] { Tab().Refresh(); });
    ReceiveText(m_carol, L"yo");
    EXPECT_EQ(RowCount(), 2);
    // Compares the pointers: the very same snapshot must still be there, not an equal one.
    EXPECT_EQ(m_host.snapshot, channelUsers);
    EXPECT_EQ(m_host.rebuilds, 0);
}

}  // namespace
