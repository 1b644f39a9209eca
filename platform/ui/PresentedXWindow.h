#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// The X window that shows `hwnd`'s top-level window on the display, so that a toolkit's own window (a file chooser)
// can be made transient for it; 0 headless, for a window not shown, or a handle that is no window.
unsigned long PresentedXWindow(HWND hwnd);

}  // namespace plat
