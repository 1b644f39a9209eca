#pragma once

#include "ui/kit/wizards/CPropPage.h"
#include "ui/kit/wizards/WaitingPage.h"

namespace WIZARDS {

// The configuration wizard's waiting page, current while the download runs: no button is offered, a cancel is
// refused, and an animation turns at its centre.
class CDownloadConfigTimerPage
    : public WaitingPage<CPropPage<462, CDownloadConfigTimerPage>, plat::PSWIZB_NEXT | plat::PSWIZB_CANCEL> {
public:
    static constexpr plat::WORD kAnimationPng = 391;

    CDownloadConfigTimerPage();
};

}  // namespace WIZARDS
