#pragma once

#include "ui/kit/wizards/CMbPropertyPage.h"
#include "ui/kit/wizards/WaitingPage.h"

namespace WIZARDS {

// The password wizard's waiting page, current while the request runs: Next is shown but disabled, Back and Cancel
// too, a cancel is refused, and an animation turns at its centre.
class CWizardPasswordChangePage2
    : public WaitingPage<CMbPropertyPage<272, CWizardPasswordChangePage2>, plat::PSWIZB_NEXT> {
public:
    static constexpr int kInfo = 1028;
    static constexpr plat::WORD kLargeStripPng = 391;
    static constexpr plat::WORD kStripPng = 251;

    explicit CWizardPasswordChangePage2(CClient* client);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);

    CClient* m_client;
};

}  // namespace WIZARDS
