#pragma once

// Internal to the X11 presenter: what a window manager reads of a window, what it says back, and how properties are
// read.

#include <X11/Xlib.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat::detail {

struct X11Setup;

// What a window manager reads once, before the window is first mapped: the close protocol, the class, the kind
// (a tool window is a utility window) and whether it starts above the others.
void DescribeWindow(const X11Setup& setup, ::Window id, DWORD exStyle);
void SetTitle(const X11Setup& setup, ::Window id, const std::wstring& title);
// _NET_WM_ICON from the pixels of the window's big and small icons (WM_SETICON); removed when it has none.
void SetIcons(const X11Setup& setup, ::Window id, const std::array<LPARAM, 2>& icons);
// The pointer over the window shows the X cursor that stands for the system cursor (IDC_ARROW, ...); 0 the parent's.
void ShowCursorShape(const X11Setup& setup, ::Window id, int systemCursor);

// WM_NORMAL_HINTS: the place and size are the program's own, within these sizes where given.
struct SizeLimits {
    std::optional<SIZE> min;
    std::optional<SIZE> max;

    bool operator==(const SizeLimits&) const = default;
};
void SetSizeHints(const X11Setup& setup, ::Window id, const SizeLimits& limits);
// Before the first mapping: the window starts iconic.
void StartIconic(const X11Setup& setup, ::Window id);

// Asks the window manager to keep the mapped window above the others or not (_NET_WM_STATE_ABOVE).
void AskAbove(const X11Setup& setup, ::Window id, bool above);
// Whether the window manager shows the window iconified (WM_STATE, _NET_WM_STATE_HIDDEN).
bool ShownIconic(const X11Setup& setup, ::Window id);

// Sends a client message of 32-bit items about `about` to `target`, for the clients that select `mask` on it (none:
// for the target's owner alone).
void SendClientMessage(Display* display, ::Window target, ::Window about, Atom type, const std::array<long, 5>& items,
                       long mask);

// A window's property of `type` and `format` (8: bytes, 32: items each in a long, as Xlib gives them) and the count
// of its items; null without one of that kind.
struct XFreeDeleter {
    void operator()(unsigned char* value) const { XFree(value); }
};
using PropertyValue = std::unique_ptr<unsigned char, XFreeDeleter>;
PropertyValue ReadProperty(Display* display, ::Window id, Atom property, Atom type, int format, unsigned long* count);
// Its items of 32 bits, empty without such a property.
std::vector<long> PropertyItems(Display* display, ::Window id, Atom property, Atom type);

}  // namespace plat::detail
