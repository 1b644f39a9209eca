#include "app/controller/CClientCore.h"

// Outgoing and incoming voice messages. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

bool CClientCore::StopMessageById(const std::string& /*messageId*/) {
    return false;
}

void CClientCore::OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& /*message*/,
                                          const std::wstring& /*newSpeaker*/) {}

void CClientCore::StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

}  // namespace controller
