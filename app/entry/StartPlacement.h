#pragma once

#include <optional>

class SwitchList;

// How the main window first appears: at the left and top edge that the switches "x" and "y" give (both or
// neither), and hidden with "background".
struct StartPlacement {
    struct Position {
        int x = 0;
        int y = 0;
    };
    std::optional<Position> position;
    bool background = false;
};

// A value that is no decimal number reads as 0, and as far as it is one as that number ("12px" is 12).
StartPlacement ReadStartPlacement(const SwitchList& switches);
