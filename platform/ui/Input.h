#pragma once

#include "platform/input/VirtualKeys.h"
#include "platform/ui/Messages.h"

namespace plat {

// Input is synthesised (by tests, later by the presenter) and routed as the desktop routes it, from any thread:
// mouse messages to the capture window or else to the window under the point (a disabled window gets none; a
// button press activates its top-level window first), double clicks for windows of CS_DBLCLKS classes, keys to
// the focus window (WM_SYSKEYDOWN while Alt is held or for F10), each posted to the target's thread.

// `message` is a mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ..., WM_MBUTTONUP); `screen` the pointer position.
bool InjectMouse(UINT message, POINT screen);
bool InjectKey(UINT vk, bool down);
// A character typed by other means than a key of the headless US layout (another layout, an input method): a press
// and release of VK_PACKET, whose WM_CHAR TranslateMessage makes.
bool InjectCharacter(wchar_t character);

// GetKeyState: the high bit says down, the low bit toggled.
constexpr short kKeyDown = static_cast<short>(0x8000);

// The state of a key as the messages the calling thread has retrieved leave it (kKeyDown, bit 0 toggled).
short GetKeyState(int vk);
POINT GetCursorPos();

}  // namespace plat
