#pragma once

// Internal to the X11 presenter, free of the X headers so that its parser can be fuzzed alone.

#include <optional>
#include <string_view>

namespace plat::detail {

// The dots per inch that the resource "Xft.dpi" gives in the X resources' text (RESOURCE_MANAGER, which another
// client wrote: lines of "name: value", '!' starting a comment), rounded; the last such line counts. Empty without
// one, or when its value is no plain decimal number from 1 to kMostXftDpi.
std::optional<int> XftDpi(std::string_view resources);

constexpr int kMostXftDpi = 2000;

}  // namespace plat::detail
