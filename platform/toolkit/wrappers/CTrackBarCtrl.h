/*
 * Wraps the TBM_ messages of a trackbar: its range, position, tick spacing and step sizes.
 */
#pragma once

#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A trackbar ("msctls_trackbar32").
template <class TBase = CWindow>
class CTrackBarCtrlT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return TRACKBAR_CLASS; }

    int GetPos() const { return static_cast<int>(this->SendMessage(TBM_GETPOS)); }
    // The true asks the control to redraw the slider at its new position.
    void SetPos(int position) const { this->SendMessage(TBM_SETPOS, true, position); }
    int GetRangeMin() const { return static_cast<int>(this->SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(this->SendMessage(TBM_GETRANGEMAX)); }
    void SetRange(int minimum, int maximum, bool redraw = true) const {
        // Both limits are packed into 16-bit words, so each must fit one: a maximum of 100000
        // would arrive as 34464.
        this->SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(minimum, maximum));
    }
    void SetTicFreq(int frequency) const { this->SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
    // The page size is the step for Page Up, Page Down and clicks in the channel; the line size is
    // the arrow-key step. Both setters return the earlier size.
    int SetPageSize(int size) const { return static_cast<int>(this->SendMessage(TBM_SETPAGESIZE, 0, size)); }
    int SetLineSize(int size) const { return static_cast<int>(this->SendMessage(TBM_SETLINESIZE, 0, size)); }
};
using CTrackBarCtrl = CTrackBarCtrlT<CWindow>;

}  // namespace plat
