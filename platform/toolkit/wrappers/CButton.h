/*
 * Turns calls on a button into the BM_ messages it understands, sent through the base's
 * SendMessage, so each answer is ready on return.
 */
#pragma once

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A BUTTON control: push button, check box, radio button or group box.
template <class TBase = CWindow>
class CButtonT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return WC_BUTTON; }

    UINT GetCheck() const { return static_cast<UINT>(this->SendMessage(BM_GETCHECK)); }
    void SetCheck(UINT check) const { this->SendMessage(BM_SETCHECK, check); }
    UINT GetState() const { return static_cast<UINT>(this->SendMessage(BM_GETSTATE)); }
    // Changes just the pushed look; Click is the one that acts as a user's click and notifies the
    // parent.
    void SetState(bool pushed) const { this->SendMessage(BM_SETSTATE, pushed); }
    // The style travels in wParam and the redraw flag in lParam.
    void SetButtonStyle(DWORD style, bool redraw = true) const { this->SendMessage(BM_SETSTYLE, style, redraw); }
    void Click() const { this->SendMessage(BM_CLICK); }
};
using CButton = CButtonT<CWindow>;

}  // namespace plat
