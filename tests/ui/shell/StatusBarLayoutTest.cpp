/*
 * Checks the geometry of the status bar with plain rectangles and no window. LayoutPane places the
 * pieces of one pane and LayoutBar shares the bar among the panes; HitPane and EditRect then work
 * on the layout that LayoutBar returns, together with the same pane descriptions. The Panes helper
 * builds bars with a chosen set of panes, so a changed gap or size shows in the sums of several
 * tests at once.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ui/shell/status/StatusBarLayout.h"

namespace {

using namespace plat;
using namespace shell;

// A part 20 pixels high from the bar's top border, in a bar 400 wide: 20 pixels are kept for the size grip.
constexpr RECT kPart{0, 2, 400, 22};
constexpr LONG kClientWidth = 400;
constexpr SIZE kIcon{16, 16};
constexpr SIZE kMark{8, 8};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult Equal(const RECT& actual, const RECT& expected) {
    if (Same(actual, expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "{" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                         << actual.bottom << "} instead of {" << expected.left << ", " << expected.top
                                         << ", " << expected.right << ", " << expected.bottom << "}";
}

// Outcome of LayoutPane for one pane. A piece that is not there is expected as an empty rectangle,
// and whole as the bounds of the pieces present.
struct PaneCase {
    const char* name;
    PaneExtent pane;
    bool iconsFirst;
    bool rightAligned;
    PaneRects expected;
};

TEST(StatusBarLayout, APanesPiecesFollowEachOtherThreePixelsApartCentredInThePart) {
    // In the second case the icon takes 3 to 19, the mark 22 to 30 and the text 33 to 73, with a
    // gap of 3 before each. Heights of 16 and 8 are centred on 12, the middle of 2 to 22; the
    // text, 12 high, stands at 5 to 17, one pixel above its exact centre. Without a handler the
    // mark is dropped together with its gap, so the text moves to 22.
    const PaneCase cases[] = {
        {"a text alone", {{}, {}, {10, 12}}, false, false, {{}, {}, {3, 5, 13, 17}, {3, 5, 13, 17}}},
        {"icon, mark and text",
         {kIcon, kMark, {40, 12}, true, true, true},
         true,
         false,
         {{3, 4, 19, 20}, {22, 8, 30, 16}, {33, 5, 73, 17}, {3, 4, 73, 20}}},
        {"no handler, no mark",
         {kIcon, kMark, {40, 12}, true, true, false},
         true,
         false,
         {{3, 4, 19, 20}, {}, {22, 5, 62, 17}, {3, 4, 62, 20}}},
        {"text first, right-aligned",
         {kIcon, {}, {40, 12}},
         false,
         true,
         {{362, 4, 378, 20}, {}, {319, 5, 359, 17}, {319, 4, 378, 20}}},
        {"an empty text still has its place",
         {kIcon, kMark, {0, 12}, true, true, true},
         false,
         true,
         {{351, 4, 367, 20}, {370, 8, 378, 16}, {348, 5, 348, 17}, {348, 4, 378, 20}}},
    };
    // Right-aligned panes are placed back from 381 - 3 = 378. With the text first, the icon takes
    // 362 to 378 and the text 319 to 359. An empty text keeps its gap: it stands at 348 with no
    // width, 3 before the icon at 351.
    const RECT part{0, 2, 381, 22};
    for (const PaneCase& c : cases) {
        const PaneRects rects = LayoutPane(c.pane, c.iconsFirst, c.rightAligned, c.rightAligned ? part : kPart);
        EXPECT_TRUE(Equal(rects.icon, c.expected.icon)) << c.name << ": icon";
        EXPECT_TRUE(Equal(rects.mark, c.expected.mark)) << c.name << ": mark";
        EXPECT_TRUE(Equal(rects.text, c.expected.text)) << c.name << ": text";
        EXPECT_TRUE(Equal(rects.whole, c.expected.whole)) << c.name << ": whole";
    }
}

// Pane 0 with a long text and the drop-down mark, pane 1 with its icon and mark, panes 2 and 3 with an icon.
BarPanes Panes(bool notifications, bool connection, bool maintenance, bool emergency) {
    // The three flags of a pane tell whether it stands in the bar, whether it is enabled and
    // whether it is clickable. The connection and maintenance panes are not clickable, as they
    // have no handler.
    BarPanes panes;
    // A text 500 wide cannot fit into a bar of 400, so its right edge always shows where the
    // layout cut it.
    panes[STATUS_PANE_STATUS] = {kIcon, kMark, {500, 12}, true, true, true};
    panes[STATUS_PANE_NOTIFICATIONS] = {kIcon, kMark, {0, 12}, notifications, true, true};
    panes[STATUS_PANE_CONNECTION] = {kIcon, {}, {0, 12}, connection, true, false};
    panes[STATUS_PANE_MAINTENANCE] = {kIcon, {}, {30, 12}, maintenance, true, false};
    panes[STATUS_PANE_EMERGENCY] = {kIcon, {}, {20, 12}, emergency, true, true};
    return panes;
}

struct BarCase {
    const char* name;
    BarPanes panes;
    LONG freeRight;
    LONG statusTextRight;
};

// The notifications do not count towards freeRight: with them it stays at 380 while the status
// text ends at 344. The connection, maintenance and emergency panes lower both values alike, to
// 306 for the first two and to 338 for the emergency alone.
TEST(StatusBarLayout, TheStatusTextStopsBeforeTheNotificationsOrAtTheFreeRightEdge) {
    const BarCase cases[] = {
        // The usable right edge: the client width less the part's height.
        {"alone", Panes(false, false, false, false), 380, 380},
        // Pane 1 takes 3 + 0 + 3 + 16 + 3 + 8 = 33 from its left (3 of them its own spacing), 3 more before pane 0.
        {"with the notifications", Panes(true, false, false, false), 380, 380 - 33 - 3},
        // Pane 3 takes 3 + 30 + 3 + 16 = 52, pane 2 3 + 0 + 3 + 16 = 22, pane 4 3 + 16 + 3 + 20 = 42.
        {"with connection and maintenance", Panes(false, true, true, false), 380 - 52 - 22, 380 - 52 - 22},
        {"with the emergency", Panes(false, false, false, true), 380 - 42, 380 - 42},
    };
    for (const BarCase& c : cases) {
        const BarLayout layout = LayoutBar(c.panes, kPart, kClientWidth);
        EXPECT_EQ(layout.freeRight, c.freeRight) << c.name;
        EXPECT_EQ(layout.panes[STATUS_PANE_STATUS].text.right, c.statusTextRight) << c.name;
        // In this pane the text is the last piece, so the pane has to end where the text does.
        EXPECT_EQ(layout.panes[STATUS_PANE_STATUS].whole.right, c.statusTextRight) << c.name;
    }
}

TEST(StatusBarLayout, TheRightAlignedPanesStandInTheirOrderFromTheRight) {
    // With all panes shown, maintenance spans 328 to 377, the emergency 286 to 325 and the
    // connection 264 to 283, which leaves freeRight at 264 and the notifications ending at 261.
    const BarLayout layout = LayoutBar(Panes(true, true, true, true), kPart, kClientWidth);
    const auto& panes = layout.panes;
    EXPECT_EQ(panes[STATUS_PANE_MAINTENANCE].whole.right, 380 - 3);
    EXPECT_EQ(panes[STATUS_PANE_EMERGENCY].whole.right, panes[STATUS_PANE_MAINTENANCE].whole.left - 3);
    EXPECT_EQ(panes[STATUS_PANE_CONNECTION].whole.right, panes[STATUS_PANE_EMERGENCY].whole.left - 3);
    EXPECT_EQ(panes[STATUS_PANE_NOTIFICATIONS].whole.right, panes[STATUS_PANE_CONNECTION].whole.left - 3);
    EXPECT_EQ(layout.freeRight, panes[STATUS_PANE_CONNECTION].whole.left);
    EXPECT_LT(panes[STATUS_PANE_EMERGENCY].icon.left, panes[STATUS_PANE_EMERGENCY].text.left) << "icons first";
    EXPECT_GT(panes[STATUS_PANE_MAINTENANCE].icon.left, panes[STATUS_PANE_MAINTENANCE].text.left) << "text first";
}

struct ClickCase {
    const char* name;
    BarPanes panes;
    int onPane;
    std::optional<int> reached;
};

TEST(StatusBarLayout, AClickReachesTheFirstPaneWithAHandlerThatTakesIt) {
    // Disabled panes keep their handlers and unbound ones stay enabled, so each of the two flags
    // is shown to stop a click by itself.
    BarPanes disabled = Panes(true, false, false, true);
    disabled[STATUS_PANE_STATUS].enabled = false;
    disabled[STATUS_PANE_NOTIFICATIONS].enabled = false;
    BarPanes unbound = Panes(true, false, false, true);
    unbound[STATUS_PANE_EMERGENCY].clickable = false;
    unbound[STATUS_PANE_NOTIFICATIONS].clickable = false;
    const ClickCase cases[] = {
        {"the status pane", Panes(true, false, false, true), STATUS_PANE_STATUS, STATUS_PANE_STATUS},
        {"the notifications", Panes(true, false, false, true), STATUS_PANE_NOTIFICATIONS, STATUS_PANE_NOTIFICATIONS},
        {"the emergency", Panes(true, false, false, true), STATUS_PANE_EMERGENCY, STATUS_PANE_EMERGENCY},
        {"disabled status", disabled, STATUS_PANE_STATUS, std::nullopt},
        {"disabled notifications", disabled, STATUS_PANE_NOTIFICATIONS, std::nullopt},
        {"the emergency without a handler", unbound, STATUS_PANE_EMERGENCY, std::nullopt},
        {"the notifications without a handler", unbound, STATUS_PANE_NOTIFICATIONS, std::nullopt},
        {"the connection has none", Panes(true, true, false, false), STATUS_PANE_CONNECTION, std::nullopt},
    };
    for (const ClickCase& c : cases) {
        const BarLayout layout = LayoutBar(c.panes, kPart, kClientWidth);
        const RECT& whole = layout.panes[c.onPane].whole;
        // One pixel inside the pane's corner. HitPane needs the descriptions besides the layout,
        // because the enabled and clickable flags are kept there.
        const auto click = HitPane(c.panes, layout, {whole.left + 1, whole.top + 1});
        // Ensures that both values are present or both absent, so *c.reached is read only when it
        // holds something.
        ASSERT_EQ(click.has_value(), c.reached.has_value()) << c.name;
        if (click) {
            EXPECT_EQ(click->pane, *c.reached) << c.name;
        }
    }
}

TEST(StatusBarLayout, TheMenuOfAPaneOpensBesideItsIconOrMark) {
    const BarPanes panes = Panes(true, false, false, true);
    const BarLayout layout = LayoutBar(panes, kPart, kClientWidth);
    struct Case {
        int pane;
        POINT expected;
    };
    const auto& rects = layout.panes;
    // The status icon starts at 3, so its menu opens at x = -3, left of the bar. The emergency
    // icon starts at 338, giving 344, and the notifications' mark ends at 335, giving 341.
    for (const Case c : {Case{STATUS_PANE_STATUS, {rects[0].icon.left - 6, rects[0].whole.bottom}},
                         Case{STATUS_PANE_NOTIFICATIONS, {rects[1].mark.right + 6, rects[1].whole.bottom}},
                         Case{STATUS_PANE_EMERGENCY, {rects[4].icon.left + 6, rects[4].icon.bottom}}}) {
        // The icon's top left corner is also the pane's first corner in the status pane, so the
        // left and top edges have to count as inside.
        const auto click = HitPane(panes, layout, {rects[c.pane].icon.left, rects[c.pane].icon.top});
        ASSERT_TRUE(click) << c.pane;
        EXPECT_EQ(click->point.x, c.expected.x) << c.pane;
        EXPECT_EQ(click->point.y, c.expected.y) << c.pane;
    }
}

TEST(StatusBarLayout, TheEditBoxCoversTheStatusTextWithItsBorders) {
    const RECT borders{2, 2, 2, 2};
    for (const bool notifications : {false, true}) {
        const BarPanes panes = Panes(notifications, false, false, false);
        const BarLayout layout = LayoutBar(panes, kPart, kClientWidth);
        const RECT& text = layout.panes[STATUS_PANE_STATUS].text;
        // Alone, the box runs to 380 + 2 = 382, with its border past the text's limit. With the
        // notifications, whose text starts at 347, it ends at 344, exactly where the status text
        // ends.
        const LONG right =
            notifications ? layout.panes[STATUS_PANE_NOTIFICATIONS].text.left - 3 : layout.freeRight + borders.right;
        EXPECT_TRUE(Equal(EditRect(panes, layout, borders), {text.left - 3, text.top - 2, right, text.bottom + 3}))
            << notifications;
    }
}

}  // namespace
