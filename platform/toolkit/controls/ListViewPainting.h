#pragma once

// Painting of the list view: the rows in view, each drawn by the list or by its parent (LVS_OWNERDRAWFIXED), and
// the window colour below them. Used on the list's thread.

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

// WM_PAINT. `given` (wParam) is a context to paint the whole client area into; without one the update region is
// painted, through a back buffer with LVS_EX_DOUBLEBUFFER so that no half-painted row is ever shown.
void PaintList(HWND hwnd, const ListViewData& data, HDC given);

// The row height owner-drawn rows get from the parent (WM_MEASUREITEM), kept in `data`; others keep theirs.
void MeasureRows(HWND hwnd, ListViewData& data);

}  // namespace plat::detail
