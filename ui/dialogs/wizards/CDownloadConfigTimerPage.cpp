/*
 * Sets the waiting page's two texts and the strip it animates.
 */
#include "ui/dialogs/wizards/CDownloadConfigTimerPage.h"

namespace WIZARDS {

CDownloadConfigTimerPage::CDownloadConfigTimerPage() : WaitingPage(L"Please wait", L"Performing configuration") {
    SetStrip(kAnimationPng);
}

}  // namespace WIZARDS
