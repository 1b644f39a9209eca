#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// The scroll bars of a window's frame (WS_VSCROLL, WS_HSCROLL): a range, a page and a position the window sets,
// drawn beside its client area. Clicking them sends the window WM_VSCROLL or WM_HSCROLL: SB_LINEUP/SB_LINEDOWN on
// the arrows and SB_PAGEUP/SB_PAGEDOWN on the track, repeated while the button is held there; SB_THUMBTRACK as the
// thumb is dragged and SB_THUMBPOSITION where it is let go; SB_ENDSCROLL when the button is released.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// Sets what `fMask` names; the page is kept within the range and the position within [nMin, nMax - nPage + 1]. The
// bar is shown while the range is more than a page and hidden otherwise, unless SIF_DISABLENOSCROLL keeps it shown
// (disabled). Gives the position; 0 for a stale window or another bar than SB_HORZ and SB_VERT.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw);
// Fills what `fMask` names; nTrackPos is where the thumb is being dragged, else the position.
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// Shows or hides the bar, changing the frame and so the client area.
bool ShowScrollBar(HWND hwnd, int bar, bool show);

}  // namespace plat
