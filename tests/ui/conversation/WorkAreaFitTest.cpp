/*
 * Checks how a window rectangle is fitted into a work area, by a table of rectangles and their
 * expected results.
 */
#include <gtest/gtest.h>

#include "ui/conversation/images/WorkAreaFit.h"

namespace {

using plat::RECT;

// Left to right and top to bottom are settled apart. A window from 400 to 800 in an area 700 high
// keeps its height of 400 and moves up to 300. One 700 or more high takes 0 to 700.
TEST(WorkAreaFit, EachDirectionTakesTheWholeAreaMovesInOrKeepsItsPlace) {
    const RECT area{0, 0, 1000, 700};
    struct Case {
        const char* name;
        RECT window;
        RECT fitted;
    };
    const Case cases[] = {
        {"fits", {100, 50, 500, 450}, {100, 50, 500, 450}},
        {"taller than the area", {100, 50, 500, 850}, {100, 0, 500, 700}},
        {"as tall as the area", {100, 50, 500, 750}, {100, 0, 500, 700}},
        {"sticks out below", {100, 400, 500, 800}, {100, 300, 500, 700}},
        {"sticks out above", {100, -40, 500, 360}, {100, 0, 500, 400}},
        {"sticks out right", {800, 50, 1200, 450}, {600, 50, 1000, 450}},
        {"wider than the area", {-20, 50, 1100, 450}, {0, 50, 1000, 450}},
        {"both ways", {900, 600, 1300, 1000}, {600, 300, 1000, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT fitted = conversation::FitIntoWorkArea(c.window, area);
        // Compared edge by edge, so that a failure names the edge.
        EXPECT_EQ(fitted.left, c.fitted.left);
        EXPECT_EQ(fitted.top, c.fitted.top);
        EXPECT_EQ(fitted.right, c.fitted.right);
        EXPECT_EQ(fitted.bottom, c.fitted.bottom);
    }
}

}  // namespace
