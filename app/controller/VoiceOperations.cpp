#include "app/controller/CClientCore.h"

// Outgoing and incoming voice messages. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

bool CClientCore::StopMessageById(const std::string& /*messageId*/) {
    return false;
}

void CClientCore::OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& /*message*/,
                                          const std::wstring& /*newSpeaker*/) {}

bool CClientCore::OnMessagePresetup(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/,
                                    std::string& /*reason*/) {
    return false;
}

bool CClientCore::AcceptIncomingMessage(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/,
                                        std::string& /*reason*/) {
    return false;
}

void CClientCore::OnMessageInTunnelStart(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/,
                                         const std::string& /*uid*/, bool /*lossy*/) {}

void CClientCore::OnIncomingAudioStart(bool /*flag*/) {}

void CClientCore::OnIncomingAudioEnd(bool /*flag*/) {}

void CClientCore::OpenNextMessage(const std::shared_ptr<BUDDY_::CItem>& /*contact*/) {}

void CClientCore::PlayMessageNow(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/) {}

void CClientCore::StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

void CClientCore::NotifyMessageFromContact(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/) {}

bool CClientCore::StartMessageIn(const std::shared_ptr<MESSAGING::CMessageIn>& /*message*/) {
    return false;
}

}  // namespace controller
