/*
 * Translates between virtual key numbers and X keysyms in both directions from the same two
 * constant tables. Each lookup tries the ranges first, where the result is computed from the
 * distance to the range's start, and then searches the single pairs in order. Nothing here changes
 * at run time, so the lookups need no lock and no set-up.
 */
#include "platform/input/VirtualKeys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

namespace plat::detail {
namespace {

// The first match wins, so the order of pairs counts: XK_Shift_L stands before XK_Shift_R, and
// VK_SHIFT therefore gives the left keysym, while both keysyms give VK_SHIFT.
struct KeyPair {
    UINT virtualKey;
    KeySymbol symbol;
};

// Letters, digits, function and keypad digit keys are ranges and follow below; this table holds the rest.
constexpr std::array kKeys = {
    KeyPair{0x08, XK_BackSpace},
    KeyPair{0x09, XK_Tab},
    KeyPair{0x0C, XK_Clear},
    KeyPair{0x0D, XK_Return},
    KeyPair{VK_SHIFT, XK_Shift_L},
    KeyPair{VK_SHIFT, XK_Shift_R},
    KeyPair{VK_CONTROL, XK_Control_L},
    KeyPair{VK_CONTROL, XK_Control_R},
    KeyPair{VK_MENU, XK_Alt_L},
    KeyPair{VK_MENU, XK_Alt_R},
    KeyPair{0x13, XK_Pause},
    KeyPair{0x14, XK_Caps_Lock},
    KeyPair{0x1B, XK_Escape},
    KeyPair{0x20, XK_space},
    KeyPair{0x21, XK_Prior},
    KeyPair{0x22, XK_Next},
    KeyPair{0x23, XK_End},
    KeyPair{0x24, XK_Home},
    KeyPair{0x25, XK_Left},
    KeyPair{0x26, XK_Up},
    KeyPair{0x27, XK_Right},
    KeyPair{0x28, XK_Down},
    KeyPair{0x2C, XK_Print},
    KeyPair{0x2D, XK_Insert},
    KeyPair{0x2E, XK_Delete},
    KeyPair{VK_LWIN, XK_Super_L},
    KeyPair{VK_RWIN, XK_Super_R},
    KeyPair{0x5D, XK_Menu},
    KeyPair{0x6A, XK_KP_Multiply},
    KeyPair{0x6B, XK_KP_Add},
    KeyPair{0x6C, XK_KP_Separator},
    KeyPair{0x6D, XK_KP_Subtract},
    KeyPair{0x6E, XK_KP_Decimal},
    KeyPair{0x6F, XK_KP_Divide},
    KeyPair{VK_NUMLOCK, XK_Num_Lock},
    KeyPair{0x91, XK_Scroll_Lock},
    KeyPair{0xAD, XF86XK_AudioMute},
    KeyPair{0xAE, XF86XK_AudioLowerVolume},
    KeyPair{0xAF, XF86XK_AudioRaiseVolume},
    KeyPair{0xB0, XF86XK_AudioNext},
    KeyPair{0xB1, XF86XK_AudioPrev},
    KeyPair{0xB2, XF86XK_AudioStop},
    KeyPair{0xB3, XF86XK_AudioPlay},
    KeyPair{0xBA, XK_semicolon},
    KeyPair{0xBB, XK_equal},
    KeyPair{0xBC, XK_comma},
    KeyPair{0xBD, XK_minus},
    KeyPair{0xBE, XK_period},
    KeyPair{0xBF, XK_slash},
    KeyPair{0xC0, XK_grave},
    KeyPair{0xDB, XK_bracketleft},
    KeyPair{0xDC, XK_backslash},
    KeyPair{0xDD, XK_bracketright},
    KeyPair{0xDE, XK_apostrophe},
};

// A run of consecutive virtual keys whose keysyms are consecutive too.
struct KeyRange {
    UINT firstVirtualKey;
    UINT count;
    KeySymbol firstSymbol;
};

// A range fits only where both numberings run without a gap. These virtual keys do not appear in
// kKeys, so searching the ranges first hides no pair.
constexpr std::array kRanges = {
    KeyRange{'0', 10, XK_0},
    KeyRange{'A', 26, XK_a},
    KeyRange{0x60, 10, XK_KP_0},
    KeyRange{VK_F1, 24, XK_F1},
};

}  // namespace

KeySymbol KeySymbolOfVirtualKey(UINT virtualKey) {
    for (const KeyRange& range : kRanges) {
        // The end is exclusive. In the range of 26 from 'A', the key 'C' (0x43) lies 2 past the
        // start and gives XK_a + 2, which is XK_c.
        if (virtualKey >= range.firstVirtualKey && virtualKey < range.firstVirtualKey + range.count) {
            return range.firstSymbol + (virtualKey - range.firstVirtualKey);
        }
    }
    for (const KeyPair& key : kKeys) {
        if (key.virtualKey == virtualKey) {
            return key.symbol;
        }
    }
    return 0;
}

UINT VirtualKeyOfKeySymbol(KeySymbol symbol) {
    // The letter range holds lower-case keysyms, so XK_C becomes XK_c first and then 'C'. Other
    // shifted symbols, such as XK_exclam, are not folded and end at 0.
    if (symbol >= XK_A && symbol <= XK_Z) {
        symbol += XK_a - XK_A;
    }
    for (const KeyRange& range : kRanges) {
        if (symbol >= range.firstSymbol && symbol < range.firstSymbol + range.count) {
            return range.firstVirtualKey + (symbol - range.firstSymbol);
        }
    }
    for (const KeyPair& key : kKeys) {
        if (key.symbol == symbol) {
            return key.virtualKey;
        }
    }
    return 0;
}

}  // namespace plat::detail
