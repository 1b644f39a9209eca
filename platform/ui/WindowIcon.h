#pragma once

// Internal to the window system: how the presenter reads the icons that WM_SETICON gave a window.

#include <cstdint>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat::detail {

// The pixels of an icon handle: its size and rows from the top, each 0xAARRGGBB with straight alpha; false for a
// handle that names no icon.
using IconReader = bool (*)(LPARAM icon, int* width, int* height, std::vector<std::uint32_t>* argb);

// The icons belong to the toolkit, which sets its reader as it makes an icon; callable from any thread.
void SetIconReader(IconReader reader);
// False without a reader or for no such icon.
bool ReadIcon(LPARAM icon, int* width, int* height, std::vector<std::uint32_t>* argb);

}  // namespace plat::detail
