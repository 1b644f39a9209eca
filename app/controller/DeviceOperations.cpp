#include "app/controller/CClientCore.h"

// Sounds, voice activation and the radio gateway. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

bool CClientCore::PlayNotificationSound(int /*kind*/) {
    return false;
}

void CClientCore::FlushAuxPlayer() {}

bool CClientCore::PressTalkOnActivePage(bool /*press*/) {
    return false;
}

bool CClientCore::SetTransmitIndicator(bool /*on*/) {
    return false;
}

bool CClientCore::SetVoxSwitch(bool /*active*/, bool /*save*/) {
    return false;
}

bool CClientCore::StartRecording(bool /*on*/) {
    return false;
}

bool CClientCore::IsVoxActive() {
    return false;
}

bool CClientCore::HasVox() {
    return false;
}

void CClientCore::ResetVox() {}

void CClientCore::ReconfigureRadioInterfaces() {}

void CClientCore::SetGatewayLineStates(int /*first*/, int /*second*/) {}

void CClientCore::SetRadioVoxReceive(bool /*on*/, bool /*notify*/) {}

bool CClientCore::GetMixingMode() {
    return false;
}

void CClientCore::SetMixingMode(bool /*mixture*/) {}

void CClientCore::EmptyHookK(int /*value*/) {}

bool CClientCore::DownloadPicture(int /*result*/, const std::shared_ptr<CNetworkJob>& /*request*/) {
    return false;
}

}  // namespace controller
