/*
 * Checks the history options page, first through the plain functions that read hours and word the
 * statistics, then through a real page driven by clicks and typing. The fixture builds a
 * CHistoryManager in a temporary folder under a virtual clock and hands it to the client, which is
 * where the page gets it. A test that needs statistics therefore calls UseHistory before OpenPage,
 * and without it the page behaves as signed out. The link has to be clicked before the statistics
 * and the shared access box can be seen or used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/CucooClock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/SharedItemLock.h"
#include "messaging/Services.h"
#include "platform/system/DateTimeFormat.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/UpDown.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/CHistoryOptDlg.h"
#include "ui/dialogs/options/HistoryOptionTexts.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace {

using namespace plat;
using NAdvOpt::DescribeStatistics;
using NAdvOpt::HoursFromText;
using NAdvOpt::SteppedHours;

constexpr std::int64_t kNowMs = 1798000000000;  // 2026-12-22

// Takes seconds, so callers holding milliseconds divide by 1000 first. The date is worked out in
// the local time zone and format at run time, since a date written into the test would hold only
// on some machines.
std::wstring DateOf(std::int64_t unixSeconds) {
    SYSTEMTIME local{};
    EXPECT_TRUE(FileTimeToLocalSystemTime(UnixTimeToFileTime(unixSeconds), &local));
    return GetShortDateText(local);
}

TEST(HistoryOptionTextsTest, TypedHoursAreReadSaturatingAndKeptBetweenOneAndAHundred) {
    // Text without leading digits reads as zero and is raised to 1, and reading stops at the first
    // character that is no digit, so 12x is 12. 4294967297 is 2^32 + 1 and would wrap to 1 in 32
    // bits; expecting 100 proves that the reading saturates.
    const struct {
        std::wstring text;
        std::uint32_t hours;
    } cases[] = {
        {L"", 1},
        {L"0", 1},
        {L"1", 1},
        {L"2", 2},
        {L"99", 99},
        {L"100", 100},
        {L"101", 100},
        {L"250", 100},
        {L"4294967297", 100},
        {L"99999999999999999999999999999999", 100},
        // Only the first 32 characters count: 32 zeros and a 5 are no number of hours.
        {std::wstring(32, L'0') + L"5", 1},
        {std::wstring(31, L'0') + L"5", 5},
        {L"12x", 12},
        {L"x12", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoursFromText(c.text), c.hours) << c.text;
    }
}

TEST(HistoryOptionTextsTest, AStepMovesByOneAndStopsAtTheEnds) {
    // Only the sign of the delta counts: 50 with a delta of 5 becomes 51, and a delta of 0 leaves
    // the hours alone. At 1 and 100 a step outwards changes nothing.
    const struct {
        std::uint32_t hours;
        int delta;
        std::uint32_t stepped;
    } cases[] = {
        {1, -1, 1},    {1, 1, 2},     {2, -1, 1},  {50, 1, 51}, {50, -1, 49}, {99, 1, 100},
        {100, 1, 100}, {100, -1, 99}, {50, 0, 50}, {50, 5, 51}, {50, -5, 49},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SteppedHours(c.hours, c.delta), c.stepped) << c.hours << " " << c.delta;
    }
}

TEST(HistoryOptionTextsTest, StatisticsShowDashesWithoutAWholeSecondAndNotApplicableWithoutDefragmentation) {
    const CucooClock clock;
    // Durations are in milliseconds and cut down to whole seconds: 999 gives dashes, 1000 gives
    // one second and 7321999 gives 7321 seconds, not 7322. A maintenance time of 0 means none has
    // run, while 1 already counts as a date.
    const struct {
        HistoryStatistics statistics;
        std::wstring records;
        std::wstring storedVoice;
        std::wstring defragmented;
    } cases[] = {
        {{0, 0, 0, 0}, L"0", L"--", L"n/a"},
        {{3, 999, 0, 0}, L"3", L"--", L"n/a"},
        {{3, 1000, 0, 0}, L"3", clock.FormatDuration(1, false), L"n/a"},
        {{12, 7321999, 1, 0}, L"12", clock.FormatDuration(7321, false), DateOf(1)},
        {{5, 0, 1798000000, 0}, L"5", L"--", DateOf(1798000000)},
    };
    for (const auto& c : cases) {
        const NAdvOpt::StatisticsTexts texts = DescribeStatistics(c.statistics, clock);
        EXPECT_EQ(texts.records, c.records);
        EXPECT_EQ(texts.storedVoice, c.storedVoice) << c.statistics.TotalDuration;
        EXPECT_EQ(texts.defragmented, c.defragmented) << c.statistics.LastMaintenance;
    }
}

class HistoryPageTest : public test::OptionPagesFixture {
protected:
    // The history goes before the fixture's folder does.
    ~HistoryPageTest() override {
        // The client's result is replaced as well as the fixture's own pointer, since either could
        // keep the manager alive. This destructor runs before those of the base class, so the
        // folder is still there when the manager goes.
        m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
        m_history.reset();
    }

    HWND OpenPage() { return OptionPagesFixture::OpenPage(CHistoryOptDlg::kPageId); }
    // Types over the whole text: an emptied box would show 1 at once.
    void TypeHours(HWND page, const std::wstring& text) {
        // Type names no control, so the focus decides where the characters go.
        m_ui.Focus(page, CHistoryOptDlg::kHours);
        m_ui.Send(page, CHistoryOptDlg::kHours, EM_SETSEL, 0, -1);
        m_ui.Type(text);
    }
    // A click on the up-down's upper or lower half.
    void Step(HWND page, bool up) {
        // The point is in the page's coordinates. It lies two pixels inside the top or bottom
        // edge, well away from the middle where the two halves meet.
        const POINT at = m_ui.OnUi([&] {
            const RECT rect = kit::RectInParent(GetDlgItem(page, CHistoryOptDlg::kHoursUpDown), page);
            return POINT{(rect.left + rect.right) / 2, up ? rect.top + 2 : rect.bottom - 2};
        });
        m_ui.Click(page, at);
    }
    // The start of the link's text.
    void ClickLink(HWND page) {
        // Eight pixels from the left edge is on the text even if the control is wider than its
        // text, where a click in the middle could miss.
        const POINT at = m_ui.OnUi([&] {
            const RECT rect = kit::RectInParent(GetDlgItem(page, CHistoryOptDlg::kShowLink), page);
            return POINT{rect.left + 8, (rect.top + rect.bottom) / 2};
        });
        m_ui.Click(page, at);
    }

    // Alice's history in the test's folder, loaded, holding voice items of these durations from bob.
    void UseHistory(std::initializer_list<std::uint32_t> durationsMs) {
        // The clock is set first, so that the manager and its items start from a known time.
        // Loading goes on in the background, and RunUntil moves the virtual clock until it has
        // finished or 30 seconds have passed. The client gets the manager only at the end, so a
        // page opened afterwards finds it loaded. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        m_ui.Clock().SetUnixMs(kNowMs);
        m_settings->SetContactHistoryExclusiveDbAccess(false);
        m_history = std::make_shared<CHistoryManager>(&m_client, L"alice", m_folder / "History", MESSAGING::Services{});
        ASSERT_TRUE(test::RunUntil(
            m_ui.Clock(), [this] { return !m_history->IsLoading(); }, 30000));
        for (const std::uint32_t duration : durationsMs) {
            // ReceivedVoice also sets m_lastVoice, so the update below refers to the item just
            // added. The two lines cannot change places.
            m_history->GetStorage()->AddItem(ReceivedVoice(duration));
            ASSERT_TRUE(m_history->GetStorage()->UpdateItem(m_lastVoice, nullptr));
        }
        m_client.SetResult<&CClient::GetHistoryManager>(m_history);
        m_client.SetResult<&CClient::GetClock>(&m_clock);
    }

    // Builds a received voice item whose length is the sum of its packets, each at most 500 ms:
    // 3500 becomes seven packets of 500, and 750 would become 500 and 250. The loop subtracts the
    // same minimum that it pushes, so the unsigned remainder ends at exactly 0 and cannot wrap. A
    // duration of 0 adds no voice packet.
    std::shared_ptr<CHistoryItem> ReceivedVoice(std::uint32_t durationMs) {
        IncomingVoiceDetails details{};
        GetSystemFileTime(&details.time);
        details.codecName = "opus";
        details.sender = m_bob;
        auto item = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock(), details);
        IncomingVoicePackets packets{history_test::Packet(0x11, 8, 0), {}};
        for (std::uint32_t left = durationMs; left > 0; left -= std::min<std::uint32_t>(left, 500)) {
            packets.packets.push_back(history_test::Packet(0x22, 20, std::min<std::uint32_t>(left, 500)));
        }
        item->TakeFinalPackets(packets);
        m_lastVoice = item;
        return item;
    }

    // The client hands out this clock's address, and the tests format their expected durations
    // with it too.
    CucooClock m_clock;
    history_test::Contacts m_contacts;
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_contacts.Make(L"bob");
    std::shared_ptr<CHistoryManager> m_history;
    // The item ReceivedVoice made last, kept because UseHistory needs it again after giving it to
    // the storage.
    std::shared_ptr<CHistoryItem> m_lastVoice;
};

TEST_F(HistoryPageTest, TypedHoursAreRewrittenToTheRangeAndApplyStoresThem) {
    m_settings->SetContactHistoryDurationHrs(24);
    const struct {
        std::wstring typed;
        std::wstring shown;
        std::uint32_t stored;
    } cases[] = {{L"0", L"1", 1}, {L"250", L"100", 100}, {L"37", L"37", 37}};
    for (const auto& c : cases) {
        const HWND page = OpenPage();
        EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kHours), L"24");
        TypeHours(page, c.typed);
        // Checked before Apply: the box itself corrects the number while it is typed, so 250
        // already reads 100 here.
        EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kHours), c.shown) << c.typed;
        Apply();
        EXPECT_EQ(m_settings->GetContactHistoryDurationHrs(), c.stored) << c.typed;
        // Puts 24 back, because the next round expects its page to open with it.
        m_settings->SetContactHistoryDurationHrs(24);
        Close();
    }
}

TEST_F(HistoryPageTest, TheUpDownStopsAtOneAndAHundred) {
    const struct {
        std::uint32_t stored;
        bool up;
        std::wstring shown;
    } cases[] = {{1, false, L"1"}, {1, true, L"2"}, {100, true, L"100"}, {100, false, L"99"}, {50, true, L"51"}};
    // Each end is tried in both directions: from 100 a step up stays at 100 and a step down gives
    // 99. The number shown is also the number Apply must store, hence the stoul below.
    for (const auto& c : cases) {
        m_settings->SetContactHistoryDurationHrs(c.stored);
        const HWND page = OpenPage();
        Step(page, c.up);
        EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kHours), c.shown) << c.stored << " " << c.up;
        Apply();
        EXPECT_EQ(m_settings->GetContactHistoryDurationHrs(), std::stoul(c.shown));
        Close();
    }
}

TEST_F(HistoryPageTest, TheSharedAccessBoxIsTheInverseOfExclusiveAccess) {
    // The page needs a history here although the test is about a setting, since signed out it has
    // neither the link nor the box.
    UseHistory({});
    for (const bool exclusive : {true, false}) {
        m_settings->SetContactHistoryExclusiveDbAccess(exclusive);
        const HWND page = OpenPage();
        // The state is read while the box is still hidden, so the page must have set it on
        // loading. Exclusive access stored as true gives an unchecked box; the click checks it and
        // Apply stores false.
        EXPECT_EQ(m_ui.CheckState(page, CHistoryOptDlg::kSharedAccess), exclusive ? BST_UNCHECKED : BST_CHECKED);
        ClickLink(page);
        m_ui.Click(page, CHistoryOptDlg::kSharedAccess);
        Apply();
        EXPECT_EQ(m_settings->GetContactHistoryExclusiveDbAccess(), !exclusive);
        Close();
    }
}

TEST_F(HistoryPageTest, SignedOutTheLinkIsHiddenAndTheStatisticsCannotBeReached) {
    const HWND page = OpenPage();
    // The link is the way to the statistics, so with the link hidden the controls below must be
    // hidden as well.
    EXPECT_FALSE(m_ui.IsVisible(page, CHistoryOptDlg::kShowLink));
    for (const int id : {CHistoryOptDlg::kRecords, CHistoryOptDlg::kStoredVoice, CHistoryOptDlg::kDefragmented,
                         CHistoryOptDlg::kStatus, CHistoryOptDlg::kRun, CHistoryOptDlg::kSharedAccess}) {
        EXPECT_FALSE(m_ui.IsVisible(page, id)) << id;
    }
}

TEST_F(HistoryPageTest, TheLinkShowsTheStoredCountVoiceDateAndIntegrity) {
    UseHistory({1000, 2000, 3500});
    const HWND page = OpenPage();
    ASSERT_TRUE(m_ui.IsVisible(page, CHistoryOptDlg::kShowLink));
    ClickLink(page);
    // The statistics take the link's place, so a second click on it is not possible.
    EXPECT_FALSE(m_ui.IsVisible(page, CHistoryOptDlg::kShowLink));
    for (const int id : {CHistoryOptDlg::kRecords, CHistoryOptDlg::kStoredVoice, CHistoryOptDlg::kDefragmented,
                         CHistoryOptDlg::kStatus, CHistoryOptDlg::kRun, CHistoryOptDlg::kSharedAccess}) {
        EXPECT_TRUE(m_ui.IsVisible(page, id)) << id;
    }
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kRecords), L"3");
    // The three items add up to 6500 ms, which is shown as 6 whole seconds.
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kStoredVoice), m_clock.FormatDuration(6, false));
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kStatus), L"ok");
}

TEST_F(HistoryPageTest, AnEmptyStoreShowsDashes) {
    // An empty list adds no items but still gives the client a loaded manager, so the link is
    // there to click.
    UseHistory({});
    const HWND page = OpenPage();
    ClickLink(page);
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kRecords), L"0");
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kStoredVoice), L"--");
}

TEST_F(HistoryPageTest, RunDefragmentsOnTheMaintenanceWorkerAndTheTimerShowsTodaysDate) {
    UseHistory({1000, 2000, 3000});
    const HWND page = OpenPage();
    ClickLink(page);
    const std::wstring before = m_ui.Text(page, CHistoryOptDlg::kDefragmented);
    // Today's date must not be there already, or the wait below would end at once and prove
    // nothing.
    EXPECT_NE(before, DateOf(kNowMs / 1000));
    m_ui.Click(page, CHistoryOptDlg::kRun);
    // Today's date is worked out anew at each poll, because the virtual clock moves on during the
    // wait and could pass midnight.
    EXPECT_TRUE(test::RunUntil(
        m_ui.Clock(),
        [&] { return m_ui.Text(page, CHistoryOptDlg::kDefragmented) == DateOf(m_ui.Clock().UnixMs() / 1000); }, 30000));
    // Defragmenting must not lose records, so the count is still that of the three items added.
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kRecords), L"3");
    EXPECT_EQ(m_ui.Text(page, CHistoryOptDlg::kStatus), L"ok");
}

// A sign-out while the page polls frees the store: the next tick finds no history and stops the timer.
TEST_F(HistoryPageTest, ATimerTickAfterSigningOutStopsWithoutTheStore) {
    UseHistory({1000});
    const HWND page = OpenPage();
    ClickLink(page);
    m_ui.Click(page, CHistoryOptDlg::kRun);
    m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
    // Counted after the run has started and the history is gone, so that only the calls of later
    // timer ticks make a difference.
    const std::size_t asked = m_client.Calls<&CClient::GetHistoryManager>();
    EXPECT_TRUE(m_ui.RunFor(5000));
    // One tick asks for the manager, gets none and stops the timer. A timer still running would
    // ask again within the five seconds.
    EXPECT_EQ(m_client.Calls<&CClient::GetHistoryManager>(), asked + 1);
}

}  // namespace
