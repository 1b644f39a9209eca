/*
 * Wraps the 32-bit position and range messages of an up-down control, and the link to its buddy,
 * the window that shows its value.
 */
#pragma once

#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// An up-down control ("msctls_updown32").
template <class TBase = CWindow>
class CUpDownCtrlT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return UPDOWN_CLASS; }

    int GetPos32() const { return static_cast<int>(this->SendMessage(UDM_GETPOS32)); }
    int SetPos32(int position) const { return static_cast<int>(this->SendMessage(UDM_SETPOS32, 0, position)); }
    void SetRange32(int lower, int upper) const {
        // A lower limit above the upper one is allowed and reverses the direction of the arrows.
        this->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    }
    void GetRange32(int& lower, int& upper) const {
        // The control writes straight into the caller's two ints.
        this->SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    }
    // Returns the earlier buddy; the HWND converts to CWindow on return, and a null handle gives
    // an empty one.
    CWindow SetBuddy(HWND buddy) const {
        return reinterpret_cast<HWND>(this->SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy)));
    }
    CWindow GetBuddy() const { return reinterpret_cast<HWND>(this->SendMessage(UDM_GETBUDDY)); }
};
using CUpDownCtrl = CUpDownCtrlT<CWindow>;

}  // namespace plat
