/*
 * Turns the command-line switches into the window's starting position and visibility; a position
 * is set only when both coordinates were given, even if their text is unreadable.
 */
#include "app/entry/StartPlacement.h"

#include <charconv>
#include <string>

#include "app/entry/SwitchList.h"

namespace {

int DecimalOrZero(const std::string& text) {
    int value = 0;
    // A number beyond the range of int also fails here, so it gives 0, not the nearest limit.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return 0;
    }
    return value;
}

}  // namespace

StartPlacement ReadStartPlacement(const SwitchList& switches) {
    StartPlacement placement;
    std::string x;
    std::string y;
    if (switches.ReadSwitchValue("x", x) && switches.ReadSwitchValue("y", y)) {
        placement.position = StartPlacement::Position{DecimalOrZero(x), DecimalOrZero(y)};
    }
    placement.background = switches.FindSwitch("background").has_value();
    return placement;
}
