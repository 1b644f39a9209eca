#pragma once

#include "ui/dialogs/wizards/WaitingPage.h"
#include "ui/kit/wizards/CPropPage.h"

namespace WIZARDS {

// The configuration wizard's waiting page, current while the download runs: no button is offered, a cancel is
// refused, and an animation turns at its centre.
class CDownloadConfigTimerPage
    : public WaitingPage<CPropPage<462, CDownloadConfigTimerPage>, plat::PSWIZB_NEXT | plat::PSWIZB_CANCEL> {
public:
    static constexpr plat::WORD kAnimationPng = 391;

    CDownloadConfigTimerPage();

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
};

}  // namespace WIZARDS
