#include "app/controller/CClientCore.h"

// Outgoing and incoming voice messages. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}

}  // namespace controller
