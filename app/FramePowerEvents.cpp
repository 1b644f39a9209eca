/*
 * Signs a signed-in session out before the machine sleeps and schedules its return after the wake,
 * with m_signedOutForSuspend joining the two events.
 */
#include "app/CHeadlessFrame.h"
#include "foundation/Clocks.h"
#include "platform/system/SessionEvents.h"

namespace {

// After the machine woke its network needs a moment before the sign-in can reach the service.
constexpr std::uint64_t kSignInAfterResumeMs = 10000;

}  // namespace

void CHeadlessFrame::OnPowerBroadcast(plat::WPARAM event) {
    Log(GetLog(), kLogInfo, L"Power broadcast: W=0x%08X", static_cast<unsigned>(event));
    switch (event) {
        case plat::PBT_APMQUERYSUSPEND:
        case plat::PBT_APMQUERYSTANDBY:
        case plat::PBT_APMSUSPEND:
        case plat::PBT_APMSTANDBY:
            if (GetSessionState() == SessionState::SignedIn) {
                // Turned off before the sign-out, so that the automatic sign-in does not bring the
                // session back before the machine sleeps.
                SetAutoSignInEnabled(false);
                m_signedOutForSuspend = true;
                SignOut();
            }
            break;
        case plat::PBT_APMRESUMECRITICAL:
        case plat::PBT_APMRESUMESUSPEND:
        case plat::PBT_APMRESUMESTANDBY:
            // A session that was not signed out here stays as it is, and a second resume event
            // finds the flag cleared and does not push the time back.
            if (m_signedOutForSuspend) {
                m_signedOutForSuspend = false;
                SetNextAutoSignInTime(GetTickCount64Ms() + kSignInAfterResumeMs);
                SetAutoSignInEnabled(true);
                NotifySignInDialog(0, true);
            }
            break;
        default:
            break;
    }
}
