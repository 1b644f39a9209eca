#pragma once

#include <functional>

#include "platform/ui/Messages.h"
#include "platform/ui/WindowStyles.h"

namespace plat {

// Siblings, children and owners by their z-order (GW_ constants).
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetAncestor(HWND hwnd, UINT relation);
bool IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
// Calls `visit` for every descendant, each parent before its children, until it returns false.
void EnumChildWindows(HWND parent, const std::function<bool(HWND)>& visit);

// The deepest visible window at a point of the screen, skipping hidden and disabled children.
HWND WindowFromPoint(POINT screen);
// The visible child of `parent` at a point of its client area; `parent` itself when no child is there.
HWND ChildWindowFromPoint(HWND parent, POINT client);

}  // namespace plat
