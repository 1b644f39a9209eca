#pragma once

#include "platform/ui/Window.h"

namespace kit {

// The WM_GETDLGCODE answer of a control that takes every key itself but leaves Escape to its dialog, which cancels
// with it; `lParam` is the message's MSG, if any.
plat::LRESULT WantAllKeysButEscape(plat::LPARAM lParam);

// The way a key walks the focus of a control with parts: 1 forward (Tab, Right, Down), -1 back (Shift+Tab, Left,
// Up), 0 for any other key.
int WalkDirection(plat::WPARAM key);

// The tab stop after (or before) `control` within its parent; when the parent has no other, the one after (or
// before) the parent within the grandparent. Null when there is none.
plat::HWND AdjacentTabStop(plat::HWND control, bool forward);

}  // namespace kit
