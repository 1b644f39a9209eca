#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// Posted to the registering window when its hot key is pressed: wParam the id, lParam the modifiers in the low
// word and the virtual key in the high word.
constexpr UINT WM_HOTKEY = 0x0312;

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
// Holding the combination down reports it once, not again with the keyboard's auto-repeat.
constexpr UINT MOD_NOREPEAT = 0x4000;

constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr DWORD ERROR_HOTKEY_NOT_REGISTERED = 1419;

// A system-wide hot key: a passive grab of the key with its modifiers on the X display's root window, held also
// with NumLock and CapsLock on (the Win modifier is Mod4). Fails with ERROR_HOTKEY_ALREADY_REGISTERED when this
// process or another X client holds the combination (the grab is checked with the server before answering), with
// ERROR_NOT_SUPPORTED without a display or for a virtual key the display's keyboard lacks, and with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
bool UnregisterHotKey(HWND hwnd, int id);

}  // namespace plat
