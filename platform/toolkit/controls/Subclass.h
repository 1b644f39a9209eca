#pragma once

// Controls that watch another window's messages (an up-down its buddy's arrow keys, a tooltip its tools' mouse)
// put a procedure of theirs in front of that window's own. Each such procedure is known by the pair (window,
// procedure), with one value of the control's; it passes every message on with CallSubclassed.

#include "platform/ui/Window.h"

namespace plat::detail {

// False when the window is gone or the procedure is in front of it already.
bool Subclass(HWND hwnd, WNDPROC proc, LONG_PTR value);
// Takes the procedure out of the chain when it is in front; otherwise it stays and passes everything on.
void Unsubclass(HWND hwnd, WNDPROC proc);
// The value given to Subclass, 0 when the procedure is not (or no longer) active on the window.
LONG_PTR SubclassValue(HWND hwnd, WNDPROC proc);
// Calls the procedure that was in front of `proc`; after WM_NCDESTROY the pair is forgotten.
LRESULT CallSubclassed(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::detail
