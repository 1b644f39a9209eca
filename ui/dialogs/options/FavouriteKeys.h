#pragma once

#include <cstdint>
#include <vector>

namespace NAdvOpt {

// The favourites' key families of the hot-key page, by their stored mode: 0 none, 1 to 3 the keypad digits (plain,
// with Ctrl, with Ctrl and Alt), 4 to 6 F1 to F9 (with Ctrl, with Ctrl and Alt, plain).
constexpr int kFavouriteModes = 7;

// The keys of favourites 1 to 9 (CHotKeyDataSimple values) of `mode`; none for mode 0, and a stored mode outside
// the families counts as mode 1.
std::vector<std::uint32_t> FavouriteKeys(int mode);

}  // namespace NAdvOpt
