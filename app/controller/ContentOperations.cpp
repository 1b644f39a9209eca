#include "app/controller/CClientCore.h"

// Texts, alerts, locations, pictures and the content the client announces. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {


void CClientCore::ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& /*item*/, bool /*activate*/) {}

void CClientCore::OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& /*contact*/, bool /*success*/) {}

void CClientCore::OnTextMessageSent(const std::shared_ptr<IPostage>& /*content*/) {}

void CClientCore::OnLocationSent(const std::shared_ptr<IPostage>& /*content*/) {}

void CClientCore::OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& /*item*/,
                                     const std::shared_ptr<CLocationHistoryItem>& /*location*/) {}

void CClientCore::EmptyHookH() {}

void CClientCore::OnBuddyListBatchEnd() {}


void CClientCore::EmptyHookL(int /*value*/) {}

void CClientCore::EmptyHookM(int /*first*/, int /*second*/) {}

void CClientCore::OnModerationChanged(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/, int /*f*/, int /*g*/) {}


void CClientCore::SelectChatContact(const std::shared_ptr<CHistoryItem>& /*item*/, bool /*activate*/) {}

std::int64_t CClientCore::ChatHeartbeat() {
    return 0;
}

void CClientCore::OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& /*item*/) {}

void CClientCore::OnSharedImageProgress(bool /*flag*/, const std::shared_ptr<CHistoryItemImage>& /*image*/) {}

std::shared_ptr<COutgoingSharedImage> CClientCore::SendImage(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& /*recipients*/, const std::wstring& path) {
    Log(&m_logger, 2, L"Sharing images is not available yet: %s is not sent", path);
    return {};
}

void CClientCore::OnContentDelivered(const std::shared_ptr<CHistoryItem>& /*item*/, bool /*delivered*/) {}

// The features this client offers, sent as "sf".
int CClientCore::GetSupportedFeatures() {
    return 5;
}

int CClientCore::GetClientFeatureFlags() {
    return 0;
}

int CClientCore::GetDeviceFlags() {
    return 0;
}

bool CClientCore::BringToFront(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {
    return false;
}

void CClientCore::OpenLink(const std::wstring& /*url*/) {}

void CClientCore::TrackException(const std::string& /*text*/, bool /*fatal*/) {}

void CClientCore::TrackEvent(const std::string& /*category*/, const std::string& /*action*/,
                             const std::string& /*label*/, int /*value*/) {}


int CClientCore::ShowStorageFailure(const std::wstring& /*text*/, int /*code*/) {
    return 0;
}

}  // namespace controller
