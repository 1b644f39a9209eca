#pragma once

#include "platform/gdi/PngResource.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/ui/MessageQueue.h"
#include "ui/kit/wizards/CPropSheetBase.h"
#include "ui/kit/wizards/WaitingAnimation.h"

namespace WIZARDS {

// A wizard's waiting page, current while its work runs: only the buttons `Buttons` (PSWIZB_ flags) are offered and
// none is enabled, a cancel is refused, and the animation turns on timer 1. `Base` is the page's frame class over
// its template; the page loads the strip at its initialisation, the one set with SetStrip or its own.
template <class Base, plat::DWORD Buttons>
class WaitingPage : public Base {
public:
    static constexpr plat::UINT_PTR kTimer = 1;
    static constexpr plat::UINT kTimerMs = 50;

    using Base::Base;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override {
        if (message == plat::WM_TIMER && wParam == kTimer) {
            m_animation.Tick(this->m_hWnd);
            result = 0;
            return true;
        }
        if (message == plat::WM_PAINT) {
            m_animation.Paint(this->m_hWnd);
            result = 0;
            return true;
        }
        if (message == plat::WM_INITDIALOG && m_strip != 0) {
            m_animation.Load(plat::LoadPngResource(m_strip, plat::CLR_NONE, false));
        }
        if (message == plat::WM_DESTROY) {
            this->KillTimer(kTimer);
            m_animation.Release();
        }
        return Base::ProcessWindowMessage(hwnd, message, wParam, lParam, result, mapId);
    }

    bool OnSetActive() {
        CPropSheetBase* frame = this->GetFrame();
        frame->SetButtons(Buttons);
        frame->SetBackEnabled(false);
        frame->SetNextEnabled(false);
        frame->SetCancelEnabled(false);
        this->SetTimer(kTimer, kTimerMs);
        return true;
    }
    bool OnKillActive() {
        this->KillTimer(kTimer);
        return true;
    }
    bool OnQueryCancel() { return false; }

protected:
    // The PNG of the strip to load.
    void SetStrip(plat::WORD png) { m_strip = png; }

    WaitingAnimation m_animation;

private:
    plat::WORD m_strip = 0;
};

}  // namespace WIZARDS
