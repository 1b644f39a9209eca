#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// A foreign-child slot: an X window of the display inside the window's top-level X window, over the window's client
// area, that an embedded toolkit's own window joins (as an XEmbed plug joins its socket: made in it, or reparented
// into it). The display keeps the slot at the window's place and size and shows it while the window is shown; what
// is embedded is mapped as its _XEMBED_INFO asks and sized to the slot. The slot lives while the top-level window is
// presented: once it is hidden or the window destroyed, the embedded window goes back to the root window, unmapped.
// When the top-level window is presented again, the display makes the window a new slot and posts it
// ForeignChildSlotMessage(), so that the embedded toolkit can join that one. Called on the window's thread; returns
// the slot's X window, the same on every call while it lives, or 0 headless, for a window that is not shown on the
// display (yet: the message comes once it is), or a handle that is no window.
unsigned long ForeignChildSlot(HWND hwnd);
// The message posted to a window that has a new foreign-child slot (wParam and lParam 0).
UINT ForeignChildSlotMessage();

}  // namespace plat
