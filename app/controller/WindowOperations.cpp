#include "app/controller/CClientCore.h"

// The windows' other hooks, the capture device's events and the message stops. What later steps of the controller
// build answers here without effect: nothing, false, zero or empty.
namespace controller {

int CClientCore::FixedQueryB() {
    return 0;
}

void CClientCore::EmptyHookC(int /*value*/) {}

void CClientCore::EmptyHookD(std::shared_ptr<void> /*value*/) {}

std::shared_ptr<CEmergencyManager> CClientCore::GetEmergencyManager() {
    return {};
}

void CClientCore::EmptyHookN(int /*value*/) {}

void CClientCore::OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    OnSignInHiveFinished(job, success);
}

void CClientCore::OnCaptureDeviceClosing() {}

void CClientCore::OnCaptureDeviceClosed() {}

void CClientCore::OnProfilesReceived() {}

bool CClientCore::StopMessageOutTo(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {
    return false;
}

bool CClientCore::StopHistoryMessage(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/) {
    return false;
}

void CClientCore::PlayIncomingNow(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

}  // namespace controller
