#pragma once

#include "commands/Services.h"
#include "history/GallerySource.h"
#include "history/ManagerSource.h"
#include "messaging/Services.h"
#include "session/CClientNode.h"

class CClient;

namespace history {

// Fill the history members of the lower libraries' services from the current history manager: the voice messages'
// items, the commands' channel events, and the client node's received voice and content.
void WireMessagingHistory(MESSAGING::Services& services, const ManagerSource& manager);
void WireCommandsHistory(commands::Services& services, const ManagerSource& manager);
void WireNodeHistory(CClientNode::Services& services, CClient* controller, const ManagerSource& manager);
// Fill the client node's shared images from the current gallery; the picture downloads it starts for a received
// image report to that image's transfer.
void WireNodeImages(CClientNode::Services& services, const GallerySource& gallery);

}  // namespace history
