#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/frame/DeviceSettle.h"

namespace {

// Each second of a case is "c" for a change told within it, then its tick; "." for a tick alone. The ticks that end
// the wait are the seconds the devices are switched at.
struct SettleCase {
    const char* name;
    std::string seconds;
    std::vector<std::size_t> switches;
};

TEST(DeviceSettle, SwitchesOnceThreeTicksAfterTheLastChange) {
    const SettleCase cases[] = {
        {"nothing changed", "......", {}},
        {"one change", "c.....", {2}},
        {"three changes within three seconds", "ccc.....", {4}},
        {"a change at the wait's last tick starts it again", "c.c.....", {4}},
        {"changes farther apart", "c...c.....", {2, 6}},
    };
    for (const SettleCase& c : cases) {
        shell::DeviceSettle settle;
        std::vector<std::size_t> switches;
        for (std::size_t second = 0; second < c.seconds.size(); ++second) {
            if (c.seconds[second] == 'c') {
                settle.OnChanged();
            }
            if (settle.Tick()) {
                switches.push_back(second);
            }
        }
        EXPECT_EQ(switches, c.switches) << c.name;
    }
}

}  // namespace
