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
// A turn of the mouse wheel by `turn` (WHEEL_DELTA a notch) with the pointer at `screen`: WM_MOUSEWHEEL, or
// WM_MOUSEHWHEEL for a `horizontal` one, goes where the keys go (the focus window, else the active one), with the
// key flags and the turn in wParam and the pointer's screen position in lParam. A child that leaves it to
// DefWindowProc passes it on to its parent.
bool InjectWheel(int turn, POINT screen, bool horizontal = false);
// The pointer went to `screen`, away from every window the window system shows (to another program's, or off the
// display's windows): a window that tracks the mouse's leave (TrackMouseEvent) hears it, unless it holds the capture.
void InjectMouseLeave(POINT screen);
bool InjectKey(UINT vk, bool down);
// A character typed by other means than a key of the headless US layout (another layout, an input method): a press
// and release of VK_PACKET, whose WM_CHAR TranslateMessage makes.
bool InjectCharacter(wchar_t character);

// GetKeyState: the high bit says down, the low bit toggled.
constexpr short kKeyDown = static_cast<short>(0x8000);

// The state of a key as the messages the calling thread has retrieved leave it (kKeyDown, bit 0 toggled).
short GetKeyState(int vk);
// The state of a key now, whatever the messages say: kKeyDown while synthesised input left it down or, on a display
// whose connection the layer holds (a hot key grabbed, the presenter), while the X server's keyboard holds it.
short GetAsyncKeyState(int vk);
POINT GetCursorPos();

constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// TME_LEAVE: once the mouse leaves the window's client area (for another window, its frame, or no window of the
// window system; a window holding the capture keeps the mouse), WM_MOUSELEAVE is posted to it and the tracking
// ends; asked while the mouse is not over it, it is posted at once. One window is tracked at a time. TME_CANCEL with
// TME_LEAVE ends the window's tracking without a message. Other flags (hover tracking) fail with
// ERROR_INVALID_PARAMETER.
bool TrackMouseEvent(TRACKMOUSEEVENT* track);

namespace detail {

// The pointer stands at `screen` without any window hearing of it: a click on the tray's icon, outside the window
// system's windows, leaves it there for the handler of the icon's callback to read (GetCursorPos).
void PlaceCursor(POINT screen);

}  // namespace detail

}  // namespace plat
