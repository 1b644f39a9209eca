#include "app/controller/CClientCore.h"

// Outgoing and incoming voice messages. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

std::shared_ptr<MESSAGING::CMessageOut> CClientCore::MessageOutBegin(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& /*recipients*/, const std::shared_ptr<CAudioSource>& /*source*/,
    const std::string& /*replyId*/, bool /*fanOut*/, std::wstring& /*error*/) {
    return {};
}

std::shared_ptr<MESSAGING::CMessageOut> CClientCore::MessageOutBegin(const std::shared_ptr<BUDDY_::CItem>& /*item*/,
                                                                     const std::shared_ptr<CAudioSource>& /*source*/,
                                                                     std::wstring& /*error*/) {
    return {};
}

std::shared_ptr<MESSAGING::CMessageOut> CClientCore::MessageOutBegin(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& /*recipients*/,
    const std::shared_ptr<BUDDY_::CItem>& /*soloTarget*/, const std::shared_ptr<BUDDY_::CItem>& /*addressed*/,
    const std::shared_ptr<BUDDY_::CItem>& /*subChannel*/, const std::string& /*replyId*/, std::wstring& /*error*/) {
    return {};
}

void CClientCore::StopTransmit() {}

void CClientCore::OnSingleMessageOutEnd(const std::shared_ptr<MESSAGING::CMessageOut>& /*message*/) {}

void CClientCore::OnMessageOutStop(const std::shared_ptr<MESSAGING::CMessageOut>& /*message*/) {}

bool CClientCore::StopMessageById(const std::string& /*messageId*/) {
    return false;
}

void CClientCore::OnMessageOutConnected(const std::shared_ptr<BUDDY_::CItem>& /*recipient*/,
                                        const std::shared_ptr<CAudioFilter>& /*encoder*/,
                                        const std::shared_ptr<CAudioEncipher>& /*cipher*/,
                                        const std::string& /*messageId*/, const std::string& /*uid*/,
                                        const CNetworkLocation& /*location*/, int /*kind*/, int /*priority*/,
                                        const std::string& /*eid*/) {}

void CClientCore::OnMessageOutConnectRefused(const std::shared_ptr<BUDDY_::CItem>& /*recipient*/,
                                             const std::string& /*messageId*/, const std::string& /*uid*/,
                                             bool /*needsNewId*/, const std::string& /*error*/,
                                             std::int64_t /*serverTime*/) {}

void CClientCore::OnMessageOutUndelivered(const std::shared_ptr<MESSAGING::CMessageOut>& /*message*/, bool /*resend*/) {
}

void CClientCore::OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& /*message*/,
                                          const std::wstring& /*newSpeaker*/) {}

void CClientCore::StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

}  // namespace controller
