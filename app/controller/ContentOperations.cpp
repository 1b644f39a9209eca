#include "app/controller/CClientCore.h"

// Texts, alerts, locations, pictures and the content the client announces. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::OnCallAlertReceived(const std::shared_ptr<BUDDY_::CItem>& /*item*/, const std::wstring& /*author*/,
                                      const std::wstring& /*text*/, const std::wstring& /*fullName*/,
                                      std::uint32_t /*id*/, const std::string& /*eid*/, const std::string& /*uid*/,
                                      const std::string& /*emergencyId*/, std::int64_t /*time*/,
                                      std::int64_t /*timestamp*/, int /*level*/,
                                      const std::shared_ptr<CCrosslinkMsgDetails>& /*crosslink*/) {}

void CClientCore::SendCallAlert(const std::shared_ptr<BUDDY_::CItem>& /*item*/, const std::wstring& /*text*/,
                                const std::string& /*extra*/, bool /*ask*/) {}

void CClientCore::OnTextMessageReceived(const std::shared_ptr<BUDDY_::CItem>& /*item*/, const std::wstring& /*author*/,
                                        const std::wstring& /*fullName*/, const std::wstring& /*text*/,
                                        std::uint32_t /*id*/, const std::string& /*eid*/, const std::string& /*uid*/,
                                        std::int64_t /*sentTime*/, std::int64_t /*timestamp*/,
                                        const std::shared_ptr<CCrosslinkMsgDetails>& /*crosslink*/) {}

void CClientCore::SendTextMessage(const std::shared_ptr<BUDDY_::CItem>& /*item*/, const std::wstring& /*text*/,
                                  const std::string& /*extra*/) {}

void CClientCore::ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& /*item*/, bool /*activate*/) {}

void CClientCore::OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& /*contact*/, bool /*success*/) {}

void CClientCore::OnTextMessageSent(const std::shared_ptr<IPostage>& /*content*/) {}

void CClientCore::SendLocation(const CLocationRecord& /*location*/) {}

void CClientCore::OnLocationSent(const std::shared_ptr<IPostage>& /*content*/) {}

void CClientCore::OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& /*item*/,
                                     const std::shared_ptr<CLocationHistoryItem>& /*location*/) {}

void CClientCore::EmptyHookH() {}

void CClientCore::OnBuddyListBatchEnd() {}

void CClientCore::RemoveSelectedContacts() {}

void CClientCore::RemoveContact(const std::wstring& /*name*/, bool /*channel*/) {}

void CClientCore::EmptyHookL(int /*value*/) {}

void CClientCore::EmptyHookM(int /*first*/, int /*second*/) {}

bool CClientCore::OnBlockedInChannel(const std::shared_ptr<BUDDY_::CItem>& /*channel*/,
                                     const std::wstring& /*userName*/, bool /*blocked*/) {
    return false;
}

void CClientCore::OnModerationChanged(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/, int /*f*/, int /*g*/) {}

int CClientCore::GetPendingTalkRequestCount() {
    return 0;
}

void CClientCore::SendProblemReport(const std::string& /*description*/, bool /*automatic*/) {}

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

bool CClientCore::PostContent(const std::shared_ptr<IPostage>& /*item*/) {
    return false;
}

void CClientCore::OnContentDelivered(const std::shared_ptr<CHistoryItem>& /*item*/, bool /*delivered*/) {}

int CClientCore::GetFeatureFlags() {
    return 0;
}

bool CClientCore::HasDispatchFeature() {
    return false;
}

int CClientCore::GetSupportedFeatures() {
    return 0;
}

int CClientCore::GetClientFeatureFlags() {
    return 0;
}

int CClientCore::GetDeviceFlags() {
    return 0;
}

void CClientCore::OnContactMuteChanged(const std::shared_ptr<BUDDY_::CItem>& /*contact*/, bool /*muted*/) {}

bool CClientCore::BringToFront(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {
    return false;
}

void CClientCore::OpenLink(const std::wstring& /*url*/) {}

void CClientCore::TrackException(const std::string& /*text*/, bool /*fatal*/) {}

void CClientCore::TrackEvent(const std::string& /*category*/, const std::string& /*action*/,
                             const std::string& /*label*/, int /*value*/) {}

void CClientCore::SetWindowFlag(bool /*flag*/) {}

void CClientCore::OnContactMessagesRead(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

int CClientCore::ShowStorageFailure(const std::wstring& /*text*/, int /*code*/) {
    return 0;
}

}  // namespace controller
