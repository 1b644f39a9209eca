#pragma once

#include <vector>

#include "net/CNetworkLocation.h"

namespace BUDDY_ {
class CItem;
}

// Which of a contact's locations the request commands address. A location is skipped when the contact is one user
// (no channel, group or conversation), not the echo contact, and not on standby, and the location's rank is not 30.
bool ShouldSkipLocation(const CNetworkLocation& location, const BUDDY_::CItem& contact);
// Removes the locations ShouldSkipLocation selects, keeping the order of the others.
void OrderLocations(std::vector<CNetworkLocation>& locations, const BUDDY_::CItem& contact);
