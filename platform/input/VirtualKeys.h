#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

namespace plat {

// The virtual keys the layer names itself; the rest are their plain numbers (letters and digits are their ASCII
// upper-case codes).
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_XBUTTON1 = 0x05;
constexpr UINT VK_XBUTTON2 = 0x06;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_NUMPAD1 = 0x61;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
// Carries a character typed by other means than a key of the layer's keyboard layout.
constexpr UINT VK_PACKET = 0xE7;

namespace detail {

// X keysyms are 29-bit numbers; the X headers stay out of the layer's own headers.
using KeySymbol = std::uint32_t;

// A virtual key and the X keysym of the same key, through one table: a key with a left and a right form (Shift,
// Ctrl, Alt) has one virtual key for both keysyms and registers as the left one. 0 when the key has no counterpart.
KeySymbol KeySymbolOfVirtualKey(UINT virtualKey);
UINT VirtualKeyOfKeySymbol(KeySymbol symbol);

}  // namespace detail
}  // namespace plat
