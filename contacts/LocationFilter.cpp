/*
 * Thins out a contact's location list in place, with one test per location in which only the rank
 * differs from one to the next.
 */
#include "contacts/LocationFilter.h"

#include <algorithm>

#include "contacts/CBuddy.h"
#include "contacts/vocabulary/PresenceCodes.h"

namespace {

constexpr int kKeptRank = 30;

}  // namespace

bool ShouldSkipLocation(const CNetworkLocation& location, const BUDDY_::CItem& contact) {
    if (contact.IsMultiUser() || contact.IsGroup() || contact.IsEchoContact()) {
        return false;
    }
    const auto* user = dynamic_cast<const BUDDY_::CBuddy*>(&contact);
    // For a user not on standby, ranks 10, 30 and 50 leave only 30; on standby all three stay.
    return user && user->GetStatusCode() != BUDDY_::kStatusStandby && location.rank != kKeptRank;
}

void OrderLocations(std::vector<CNetworkLocation>& locations, const BUDDY_::CItem& contact) {
    // The list can come out empty, when no location has the kept rank.
    std::erase_if(locations, [&](const CNetworkLocation& location) { return ShouldSkipLocation(location, contact); });
}
