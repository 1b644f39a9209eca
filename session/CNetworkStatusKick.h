#pragma once

#include <vector>

#include "session/CNetworkStatusUpdate.h"

// The status update of a first sign-in that tells the network to drop the user's other, older instances and to
// redirect those ranked above 10; the supernode answers nothing.
class CNetworkStatusKick : public CNetworkStatusUpdate {
public:
    CNetworkStatusKick(CClient* client, std::shared_ptr<CDispatcher> dispatcher, const CStatusRecord& status,
                       const std::vector<CNetworkLocation>& oldLocations);
};
