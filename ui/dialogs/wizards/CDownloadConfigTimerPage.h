#pragma once

#include "platform/gdi/Bitmap.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/wizards/CPropPage.h"

namespace WIZARDS {

// The configuration wizard's waiting page, current while the download runs: no button is offered, a cancel is
// refused, and an animation turns at its centre.
class CDownloadConfigTimerPage : public CPropPage<462, CDownloadConfigTimerPage> {
public:
    static constexpr plat::UINT_PTR kTimer = 1;
    static constexpr plat::UINT kTimerMs = 50;
    static constexpr plat::WORD kAnimationPng = 391;

    CDownloadConfigTimerPage();
    ~CDownloadConfigTimerPage() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    bool OnSetActive();
    bool OnKillActive();
    bool OnQueryCancel() { return false; }

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    void ShowFrame(plat::HDC dc);
    void ReleaseFrame();

    CAnimation m_animation;
    plat::HBITMAP m_frame = nullptr;
    // A frame was drawn since the page was made.
    bool m_drawn = false;
};

}  // namespace WIZARDS
