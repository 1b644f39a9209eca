/*
 * Argument lists go through SwitchList into ReadStartPlacement, and the position and background
 * flag that come back are compared with each row.
 */
#include "app/entry/StartPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry/SwitchList.h"

namespace {

TEST(StartPlacement, BothEdgesGiveThePositionAnyTextReadingAsFarAsItIsANumberAndBackgroundHidesTheWindow) {
    // Marks a row that expects no position, which is the result whenever one of the two edges is
    // missing.
    constexpr int kNone = -999;
    // Text counts up to its first non-digit: "12px" gives 12, "top" gives 0. 99999999999 does not
    // fit an int and gives 0.
    const struct {
        std::vector<std::string> arguments;
        int x;
        int y;
        bool background;
    } cases[] = {
        {{"--x=120", "--y=-40"}, 120, -40, false},       {{"/X:12px", "-y=top", "background"}, 12, 0, true},
        {{"--x=", "--y=99999999999"}, 0, 0, false},      {{"--x=120"}, kNone, kNone, false},
        {{"--y=5", "--background"}, kNone, kNone, true}, {{"--xy=1", "--yx=2", "--backgrounds"}, kNone, kNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const StartPlacement placement = ReadStartPlacement(SwitchList(c.arguments, "/opt/talvik/"));
        ASSERT_EQ(placement.position.has_value(), c.x != kNone);
        if (placement.position) {
            EXPECT_EQ(placement.position->x, c.x);
            EXPECT_EQ(placement.position->y, c.y);
        }
        EXPECT_EQ(placement.background, c.background);
    }
}

}  // namespace
