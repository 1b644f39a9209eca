#pragma once

#include "platform/ui/Messages.h"

namespace plat {

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// The system cursors the program shows: the arrow, the hourglass of a busy window, the hand over a link and the
// sign of a refused drop.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_HAND = 32649;
constexpr int IDC_NO = 32648;

// The shared system cursor (never destroyed); null, with ERROR_RESOURCE_NAME_NOT_FOUND, for an identifier that names
// none of them.
HCURSOR LoadCursor(int systemCursor);
// Makes `cursor` the pointer's shape on every window of the process (null: the display's own) and gives the one
// before. The window under the pointer sets it on each move and click (WM_SETCURSOR) unless a window holds the
// capture, so a busy window sets its hourglass again there. Any thread.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace detail {

// The system cursor `cursor` is (IDC_ARROW, ...), 0 for none.
int SystemCursorOf(HCURSOR cursor);

}  // namespace detail

}  // namespace plat
