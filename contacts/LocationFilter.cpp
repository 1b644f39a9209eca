#include "contacts/LocationFilter.h"

#include <algorithm>

#include "contacts/CBuddy.h"

namespace {

constexpr int kStandbyStatus = 1;
constexpr int kKeptRank = 30;

}  // namespace

bool ShouldSkipLocation(const CNetworkLocation& location, const BUDDY_::CItem& contact) {
    if (contact.IsMultiUser() || contact.IsGroup() || contact.IsEchoContact()) {
        return false;
    }
    const auto* user = dynamic_cast<const BUDDY_::CBuddy*>(&contact);
    return user && user->GetStatusCode() != kStandbyStatus && location.rank != kKeptRank;
}

void OrderLocations(std::vector<CNetworkLocation>& locations, const BUDDY_::CItem& contact) {
    std::erase_if(locations, [&](const CNetworkLocation& location) { return ShouldSkipLocation(location, contact); });
}
