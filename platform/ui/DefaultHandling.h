#pragma once

// What the files of the window system share beyond their public headers. Called without the kernel mutex.

#include <optional>

#include "platform/ui/Messages.h"
#include "platform/ui/WindowStyles.h"

namespace plat::detail {

// Sends WM_SIZE (of the kind the window's state gives) and WM_MOVE with its client area's size and position.
void SendMoveAndSize(HWND hwnd);

// After `leaving` (a top-level window) is hidden, minimised or destroyed while active: activates its owner when
// that can be active, else the topmost visible and enabled top-level window, else none.
void ActivateAnotherThan(HWND leaving);

// The default handling of painting, control colours and keyboard cues; empty for other messages.
std::optional<LRESULT> DefaultPainting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// SetActiveWindow with the WM_ACTIVATE state to report (WA_ACTIVE or WA_CLICKACTIVE).
HWND ActivateWindow(HWND hwnd, WORD state);

// Asks the window its sizes (WM_GETMINMAXINFO, from the defaults its frame and the work area give) and keeps its
// tracking sizes for the presenter.
MINMAXINFO AskMinMaxInfo(HWND hwnd);
// The default handling of WM_WINDOWPOSCHANGING: a sizable or overlapped window that is not minimised keeps within
// its tracking sizes.
void KeepTrackSize(HWND hwnd, WINDOWPOS& pos);

}  // namespace plat::detail
