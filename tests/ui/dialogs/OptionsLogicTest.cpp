/*
 * Checks the calculations behind the options window without making one: the wording and ordering
 * of intervals, the stored form of a proxy address, the table of pages and the placing of the
 * window's parts. Rows of input and expected output are walked with EXPECT checks, so one wrong
 * row does not hide the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialogs/options/BalancedIntervals.h"
#include "ui/dialogs/options/OptionPages.h"
#include "ui/dialogs/options/OptionsLayout.h"
#include "ui/dialogs/options/ProxyServerText.h"

namespace {

using namespace NAdvOpt;

// Whole sixties become minutes and the rest stays seconds, so 1000 gives 16 × 60 + 40. A part that
// is zero is left out, except that 0 itself still reads as seconds. The default mark belongs to a
// total of 15, not to a seconds part of 15, as 75 shows.
TEST(IntervalText, MinutesAndSecondsEachFollowedByABlankAndFifteenSecondsMarkedTheDefault) {
    const struct {
        unsigned seconds;
        std::wstring text;
    } cases[] = {
        {15, L"15 seconds (default)"},
        {120, L"2 minutes "},
        {90, L"1 minute 30 seconds "},
        {5, L"5 seconds "},
        {60, L"1 minute "},
        {0, L"0 seconds "},
        {1000, L"16 minutes 40 seconds "},
        {600, L"10 minutes "},
        {75, L"1 minute 15 seconds "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntervalText(c.seconds, IntervalWords{}), c.text) << c.seconds;
    }
    const IntervalWords german{L"Standard", L"Sekunden", L"Minute", L"Minuten"};
    EXPECT_EQ(IntervalText(15, german), L"15 Sekunden (Standard)");
    EXPECT_EQ(IntervalText(150, german), L"2 Minuten 30 Sekunden ");
}

TEST(BalancedIntervals, AValueNotListedIsInsertedInOrder) {
    // Seven values are listed at first, with 15 at index 2 and 120 last at index 6. So 45 goes in
    // at 5 with two values above it, 1 goes in front, and 600 is appended at 7.
    const struct {
        unsigned seconds;
        std::size_t index;
        bool added;
    } cases[] = {{45, 5, true}, {15, 2, false}, {600, 7, true}, {1, 0, true}, {120, 6, false}};
    for (const auto& c : cases) {
        // Place adds to the list it is called on, so each row needs a new one: after 45 went in,
        // the next row would find eight values, not seven.
        BalancedIntervals intervals;
        bool added = false;
        EXPECT_EQ(intervals.Place(c.seconds, added), c.index) << c.seconds;
        EXPECT_EQ(added, c.added) << c.seconds;
        EXPECT_EQ(intervals.Values()[c.index], c.seconds);
        EXPECT_TRUE(std::is_sorted(intervals.Values().begin(), intervals.Values().end()));
        EXPECT_EQ(intervals.Values().size(), c.added ? 8u : 7u);
    }
}

TEST(ProxyServerText, SplitsAtTheFirstColonAndCountsPortsOneTo65535) {
    // A port that is missing or above 65535 loads as 0 while the host is kept. Digits are read up
    // to the next colon, so a:1:2 gives port 1.
    const struct {
        std::string stored;
        std::string host;
        std::uint32_t port;
    } loads[] = {
        {"proxy.example:8080", "proxy.example", 8080},
        {"proxy.example:", "proxy.example", 0},
        {"proxy.example", "proxy.example", 0},
        {"proxy.example:65534", "proxy.example", 65534},
        {"proxy.example:65535", "proxy.example", 65535},
        {"proxy.example:65536", "proxy.example", 0},
        {"a:1:2", "a", 1},
        {"", "", 0},
        {"h:99999999999999", "h", 0},
    };
    for (const auto& c : loads) {
        const ProxyAddress address = SplitProxyServer(c.stored);
        EXPECT_EQ(address.host, c.host) << c.stored;
        EXPECT_EQ(address.port, c.port) << c.stored;
    }
    const struct {
        std::uint32_t port;
        std::string stored;
    } stores[] = {{8080, "proxy.example:8080"},   {0, "proxy.example:"},     {65534, "proxy.example:65534"},
                  {65535, "proxy.example:65535"}, {65536, "proxy.example:"}, {99999, "proxy.example:"}};
    for (const auto& c : stores) {
        EXPECT_EQ(JoinProxyServer("proxy.example", c.port), c.stored) << c.port;
    }
    // ReadNumberText applies no port limit: 65536 comes back unchanged and larger numbers stop at
    // 0xFFFFFFFF instead of wrapping round into a valid port.
    EXPECT_EQ(ReadNumberText(L""), 0u);
    EXPECT_EQ(ReadNumberText(L"65536"), 65536u);
    EXPECT_EQ(ReadNumberText(L"99999999999999"), 0xFFFFFFFFu);
    EXPECT_EQ(PortText(0), L"");
    EXPECT_EQ(PortText(65535), L"65535");
}

TEST(OptionPages, TheStripFramesFollowTheIdsAndNoOtherIdIsAPage) {
    std::vector<int> frames;
    for (const OptionPage& page : AllOptionPages()) {
        frames.push_back(page.frame);
        // Addresses are compared, so the lookup must give the very entry of the table and not an
        // equal copy.
        EXPECT_EQ(FindOptionPage(page.id), &page);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 4, 1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(FindOptionPage(100), nullptr);
    EXPECT_EQ(FindOptionPage(109), nullptr);
}

TEST(OptionsLayout, PagesRightOfTheToolbarAndTheWindowGrowsForTallPagesAndManyButtons) {
    // A client area of 540 × 327 with Apply at (458, 296)-(533, 319): m = 7, b = 8.
    const OptionsLayoutInput base{{540, 327}, {458, 296, 533, 319}, {435, 200}, 2};
    const struct {
        const char* name;
        plat::SIZE page;
        int pageCount;
        // Height added to the client area's 327. The two needs overlap instead of adding up: with
        // both, the page takes 47 and the buttons the remaining 35, which makes 82.
        int growth;
    } cases[] = {
        {"fits", {435, 200}, 2, 0},
        // the page area ends at 8 + 35 + 300 = 343, 47 below Apply's top
        {"tall page", {435, 300}, 2, 47},
        // t = 105 - 14 = 91, a button floor(0.68 × 81) = 55 high: 7 × 55 + 8 + 16 = 409 against 327
        {"many buttons", {435, 200}, 7, 82},
        // both: 327 + 47 = 374, then 409 - 374 more
        {"both", {435, 300}, 7, 82},
    };
    for (const auto& c : cases) {
        OptionsLayoutInput input = base;
        input.largestPage = c.page;
        input.pageCount = c.pageCount;
        const OptionsLayout layout = ComputeOptionsLayout(input);
        EXPECT_EQ(layout.growth, c.growth) << c.name;
        EXPECT_EQ(layout.caption.left, 540 - c.page.cx) << c.name;
        EXPECT_EQ(layout.caption.top, 8) << c.name;
        EXPECT_EQ(layout.caption.right, 533) << c.name;
        EXPECT_EQ(layout.caption.bottom, 43) << c.name;
        EXPECT_EQ(layout.pages.top, 43) << c.name;
        EXPECT_EQ(layout.pages.right, 540) << c.name;
        EXPECT_EQ(layout.pages.bottom, 43 + c.page.cy) << c.name;
        EXPECT_EQ(layout.toolbar.left, 7) << c.name;
        EXPECT_EQ(layout.toolbar.top, 8) << c.name;
        EXPECT_EQ(layout.toolbar.right, 540 - c.page.cx - 7) << c.name;
        // The toolbar takes up the growth: with seven buttons it runs from 8 to 327 + 82 - 8 =
        // 401, which is 393 high, or 7 × 55 + 8.
        EXPECT_EQ(layout.toolbar.bottom, 327 + c.growth - 8) << c.name;
    }
}

}  // namespace
