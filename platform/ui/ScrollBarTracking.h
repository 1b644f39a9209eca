#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// The default handling of a press on a window's scroll bar (SB_HORZ, SB_VERT) at `screen`: holds the capture and
// runs a modal loop until the button is released, sending the window its WM_VSCROLL or WM_HSCROLL codes. Repeats
// run on timers of the window, on the clock seam. Called on the window's thread.
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace plat::detail
