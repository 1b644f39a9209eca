#pragma once

#include <array>

#include "platform/ui/Messages.h"

namespace kit {

// Where the play button's sub-buttons (1 Previous, 2 Play/Pause, 3 Next) lie: side by side in their widths,
// centred in the client's width, one image row high from the top.
struct PlayStripLayout {
    std::array<int, 3> widths{};
    int rowHeight = 0;

    int StripWidth() const { return widths[0] + widths[1] + widths[2]; }
    // The left edge of the strip in a client `clientWidth` wide.
    int Origin(int clientWidth) const { return (clientWidth - StripWidth()) / 2; }
    // The strip offset at which sub-button k (1 to 3) starts; its end is Start(k + 1).
    int Start(int k) const;
    // The sub-button under a client point, 0 for none. The columns between two sub-buttons belong to neither.
    int HitTest(int clientWidth, plat::POINT point) const;
};

}  // namespace kit
