#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/Types.h"
#include "platform/ui/Messages.h"

namespace test {

// Where the window `part` (one inside `top`, or `top` itself) lies in pixels of `top`'s window rectangle, as a
// program's window is read on a display (DisplayedWindow). On the windows' UI thread.
plat::RECT PlaceWithin(plat::HWND top, plat::HWND part);

// How `part` of the window `top` (in pixels of its window rectangle) renders now: rows top down, 0x00RRGGBB each,
// empty when the window did not render. On the windows' UI thread.
std::vector<std::uint32_t> RenderedPart(plat::HWND top, const plat::RECT& part);

}  // namespace test
