#pragma once

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/ui/WindowStyles.h"

// Sizes the single column of a report list so that it fills the list without a horizontal scroll bar, and keeps
// the list from reacting to the header changes that its own sizing causes. One record per list, used on the UI
// thread; it serves as the header guard too (`CHeaderLock`).
class CListColumnFitter {
public:
    void Reset();

    // The list's WM_WINDOWPOSCHANGED: not handled unless the list moved or changed size; otherwise the column is
    // fitted around the move (shrinking first, so that no scroll bar flashes), once at a time.
    plat::LRESULT OnWindowPosChanged(plat::HWND list, const plat::WINDOWPOS& pos, int rowHeight, bool& handled);
    // The list's WM_NOTIFY: while the fitter sizes the column, the changes its own header reports are handled here
    // and so never reach the list.
    plat::LRESULT OnHeaderNotify(plat::HWND list, const plat::NMHDR& notice, bool& handled) const;

    bool Busy() const { return m_busy; }
    bool Sizing() const { return m_sizing; }

private:
    friend void FitListColumn(CListColumnFitter& fitter, plat::HWND list, bool before, int width, int height,
                              int rowCount, int rowHeight);

    bool m_busy = false;
    bool m_sizing = false;
};

using CHeaderLock = CListColumnFitter;

// Sets column 0 to fill the list: the list's own window size when `width` and `height` are both 0; the real row
// height from the row at the client point (10, 10) when the list has rows; `rowCount` below 0 for the current count.
// With `before` (called before the list changes size) the width is applied only when it shrinks the column below the
// client width, with the sizing flag set meanwhile.
void FitListColumn(CListColumnFitter& fitter, plat::HWND list, bool before, int width, int height, int rowCount,
                   int rowHeight);
