#pragma once

// Vertical scrolling of the list view, a whole row at a time: by its scroll bar (WM_VSCROLL), the wheel, LVM_SCROLL
// and the rows the keys move to. Used on the list's thread.

#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

LONG ClientHeightOf(HWND hwnd);
// After the rows or the size changed: shows the vertical scroll bar while the rows do not fit, keeps the top row
// in range and repaints. A hidden list only takes note, for SettleLayout.
void Relayout(HWND hwnd, ListViewData& data);
// Lays out what a hidden list took note of: the top row in range, the row to bring into view, the scroll bar.
void SettleLayout(HWND hwnd, ListViewData& data);
// Makes `top` the first row in view (kept within the rows that can be scrolled to) and repaints when it moved.
void ScrollToRow(HWND hwnd, ListViewData& data, int top);
// Scrolls as little as needed to show row `index` whole; a hidden list keeps the row for SettleLayout.
void ScrollIntoView(HWND hwnd, ListViewData& data, int index);
// The rows a page holds, at least one.
int PageRows(HWND hwnd, const ListViewData& data);

void OnVScroll(HWND hwnd, ListViewData& data, WPARAM wParam);
// Three rows a notch, as the desktop scrolls by default; turns of less than a row add up.
void OnMouseWheel(HWND hwnd, ListViewData& data, WPARAM wParam);
// LVM_SCROLL: `dy` pixels, rounded to the nearest whole row.
void ScrollByPixels(HWND hwnd, ListViewData& data, int dy);

}  // namespace plat::detail
