#pragma once

#include <memory>

#include "session/CClientNode.h"

namespace MESSAGING {

class CMessageManager;

// Fills the client node's voice services from the message manager: its messages and tunnels, the ids of the
// messages it holds, the end of the outgoing message to an item, and the tunnels a contact's presence ends.
void WireNodeVoice(CClientNode::Services& services, const std::shared_ptr<CMessageManager>& manager);

}  // namespace MESSAGING
