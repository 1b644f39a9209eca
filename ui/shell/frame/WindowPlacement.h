#pragma once

#include <functional>
#include <optional>

#include "platform/ui/Messages.h"

namespace shell {

// What the main window's placing at its start reads: the stored rectangle (empty when none), the window's current
// one, the start position when one was given, and the active dialog's minimum and default sizes.
struct PlacementRequest {
    plat::RECT stored{0, 0, 0, 0};
    plat::RECT current{0, 0, 0, 0};
    std::optional<plat::POINT> start;
    plat::SIZE minimum{0, 0};
    plat::SIZE initial{0, 0};
};

// The rectangle of the monitor a point lies on; none off every monitor.
using MonitorAt = std::function<std::optional<plat::RECT>(plat::POINT)>;

// Where the window goes: the stored rectangle (moved to the start position), shifted inside the monitor of its
// top-left corner (the primary one when that is on none), at the dialog's default size when it is smaller than the
// dialog's minimum, and no larger than the monitor. None when a start position lies on no monitor: the window
// keeps the place it was given.
std::optional<plat::RECT> PlaceWindow(const PlacementRequest& request, const MonitorAt& monitorAt,
                                      const plat::RECT& primary);

}  // namespace shell
