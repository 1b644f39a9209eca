/*
 * Logs each session event, then, if there is an activity detector, resets it when the session
 * locks and starts it again from the current tick count on unlock.
 */
#include "app/controller/CUserActivityDetector.h"
#include "foundation/Clocks.h"
#include "platform/system/SessionEvents.h"
#include "ui/shell/frame/CMainFrame.h"

void CMainFrame::OnSessionChange(plat::WPARAM event) {
    Log(GetLog(), kLogInfo, L"Session event(%X) registered and handled", static_cast<unsigned>(event));
    const auto detector = GetActivityDetector();
    if (!detector) {
        return;
    }
    if (event == plat::WTS_SESSION_LOCK) {
        detector->Reset(GetTickCount64Ms());
    } else if (event == plat::WTS_SESSION_UNLOCK) {
        detector->Start(GetTickCount64Ms());
    }
}
