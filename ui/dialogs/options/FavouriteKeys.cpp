/*
 * Builds a mode's nine favourite hot keys by counting up from its family's first key, so a family
 * needs nine virtual keys in a row.
 */
#include "ui/dialogs/options/FavouriteKeys.h"

#include <array>

#include "platform/input/HotKeys.h"
#include "platform/input/VirtualKeys.h"

namespace NAdvOpt {

namespace {

constexpr int kFavourites = 9;

struct Family {
    std::uint32_t firstKey;
    std::uint32_t modifiers;
};

// Indexed by the stored mode, so the order is fixed; row 0 only holds the place of mode 0, which
// returns earlier.
constexpr std::array<Family, kFavouriteModes> kFamilies{{
    {0, 0},
    {plat::VK_NUMPAD1, 0},
    {plat::VK_NUMPAD1, plat::MOD_CONTROL},
    {plat::VK_NUMPAD1, plat::MOD_CONTROL | plat::MOD_ALT},
    {plat::VK_F1, plat::MOD_CONTROL},
    {plat::VK_F1, plat::MOD_CONTROL | plat::MOD_ALT},
    {plat::VK_F1, 0},
}};

}  // namespace

std::vector<std::uint32_t> FavouriteKeys(int mode) {
    if (mode == 0) {
        return {};
    }
    const Family& family = kFamilies[static_cast<std::size_t>(mode > 0 && mode < kFavouriteModes ? mode : 1)];
    std::vector<std::uint32_t> keys;
    for (int favourite = 0; favourite < kFavourites; ++favourite) {
        // For favourite 3 of mode 2 this gives 2 << 16 | 0x63 = 0x20063, Ctrl with keypad 3.
        keys.push_back(family.modifiers << 16 | (family.firstKey + static_cast<std::uint32_t>(favourite)));
    }
    return keys;
}

}  // namespace NAdvOpt
