#include "app/controller/CClientCore.h"

// What the windows and dialogs show and ask. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

bool CClientCore::ShowContactHistory(const std::wstring& /*text*/) {
    return false;
}

bool CClientCore::ShowHistory(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {
    return false;
}

void CClientCore::CloseHistoryView() {}

bool CClientCore::ActivateContact(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {
    return false;
}

void CClientCore::RefreshContact(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

void CClientCore::RefreshAllContacts() {}

void CClientCore::OnSettingsChanged() {}

std::shared_ptr<BUDDY_::CItem> CClientCore::GetActiveItem() {
    return {};
}

void CClientCore::OnVoiceItemStarted(const std::shared_ptr<CHistoryItem>& /*item*/) {}

bool CClientCore::OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& /*contact*/,
                                        const std::shared_ptr<CHistoryItemImage>& /*image*/,
                                        const std::wstring& /*key*/) {
    return false;
}

void CClientCore::UpdateActiveView() {}

int CClientCore::TrackPopupMenu(plat::HMENU /*menu*/, plat::HWND /*target*/, plat::POINT /*point*/) {
    return 0;
}

int CClientCore::TrackSubMenu(plat::HMENU /*menu*/, int /*index*/, plat::HWND /*target*/, plat::POINT /*point*/) {
    return 0;
}

std::shared_ptr<void> CClientCore::GetSignInObserver() {
    return {};
}

void CClientCore::SetSignInObserver(const std::shared_ptr<void>& /*observer*/) {}

int CClientCore::FixedQueryB() {
    return 0;
}

void CClientCore::EmptyHookC(int /*value*/) {}

bool CClientCore::GetViewFlag() {
    return false;
}

void CClientCore::SetViewFlag(bool /*flag*/) {}

bool CClientCore::IsMainWindowIconic() {
    return false;
}

bool CClientCore::ShowMainWindow(bool /*show*/) {
    return false;
}

void CClientCore::ShowContactNotification(int kind, const std::wstring& text) {
    Log(&m_logger, 1, L"Notification %d: %s", kind, text);
}

bool CClientCore::ShowItemNotification(int /*kind*/, const std::shared_ptr<BUDDY_::CItem>& /*item*/,
                                       const std::wstring& /*text*/, int /*frame*/) {
    return false;
}

bool CClientCore::AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& /*channel*/) {
    return false;
}

void CClientCore::EmptyHookD(std::shared_ptr<void> /*value*/) {}

void CClientCore::EmptyHookE(int /*first*/, int /*second*/) {}

void CClientCore::EmptyHookF(int /*value*/) {}

void CClientCore::OnChannelAbuseReported(bool /*success*/, const std::wstring& /*error*/) {}

void CClientCore::EmptyHookG(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/, int /*f*/, int /*g*/, int /*h*/) {}

void CClientCore::OnChannelInvite(const std::shared_ptr<BUDDY_::CItem>& /*inviter*/,
                                  const std::wstring& /*channelName*/, const std::string& /*passwordHash*/) {}

std::shared_ptr<CEmergencyManager> CClientCore::GetEmergencyManager() {
    return {};
}

void CClientCore::OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& /*emergency*/) {}

int CClientCore::OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& /*emergency*/) {
    return 0;
}

void CClientCore::ShowEmergency(const std::string& /*emergencyId*/) {}

void CClientCore::OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& /*emergency*/, bool /*quiet*/) {}

void CClientCore::ShowEmergencyList() {}

std::wstring CClientCore::GetPromoText() {
    return {};
}

void CClientCore::ClosePromoBanner() {}

void CClientCore::EmptyHookN(int /*value*/) {}

void CClientCore::RecreateWindows() {}

void CClientCore::OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    OnSignInHiveFinished(job, success);
}

bool CClientCore::InstallHotKey(int /*id*/, const std::shared_ptr<IHotKeyData>& /*key*/) {
    return false;
}

void CClientCore::ShowUpdateNotification(const std::wstring& /*text*/) {}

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
