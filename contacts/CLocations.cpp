/*
 * Keeps a list of network locations and one primary location, both guarded by the lock that
 * LocationsLock gives. SetLocations replaces the list in rank order, while AddLocation makes its
 * location primary and puts it first. The reliability queries look at the primary, and
 * GetReliableAddressLocked goes on to the list when the primary does not qualify.
 */
#include "contacts/CLocations.h"

#include <algorithm>

#include "foundation/CLogger.h"

namespace BUDDY_ {

namespace {

constexpr int kReliableWeight = 10;

// Rank is left out, so one endpoint reported with two ranks counts as one location.
bool SameLocation(const CNetworkLocation& a, const CNetworkLocation& b) {
    return a.tcp == b.tcp && a.address.sin_addr.s_addr == b.address.sin_addr.s_addr &&
           a.address.sin_port == b.address.sin_port;
}

// TCP qualifies at any rank, UDP needs more than 10: rank 10 fails and 11 passes. With anyWeight
// the rank does not matter, but the location must still be usable.
bool IsReliableLocation(const CNetworkLocation& location, bool anyWeight) {
    return location.IsUsable() && (anyWeight || location.tcp || location.rank > kReliableWeight);
}

}  // namespace

std::vector<CNetworkLocation> CLocations::GetLocations() const {
    THREAD_MISC::CGuard guard(LocationsLock());
    return m_locations;
}

void CLocations::SetLocations(std::vector<CNetworkLocation> locations) {
    std::sort(locations.begin(), locations.end(),
              [](const CNetworkLocation& a, const CNetworkLocation& b) { return a.rank < b.rank; });
    THREAD_MISC::CGuard guard(LocationsLock());
    m_locations = std::move(locations);
    const bool stored =
        std::ranges::any_of(m_locations, [this](const CNetworkLocation& l) { return SameLocation(l, m_primary); });
    // A primary missing from the new list is cleared, so HasLocation answers false until another
    // is set.
    if (m_primary.IsUsable() && !stored) {
        m_primary = CNetworkLocation{};
    }
}

void CLocations::AddLocation(const CNetworkLocation& location) {
    THREAD_MISC::CGuard guard(LocationsLock());
    m_primary = location;
    if (m_locations.empty()) {
        m_locations.push_back(location);
        return;
    }
    if (SameLocation(m_locations.front(), location)) {
        return;
    }
    const auto same =
        std::ranges::find_if(m_locations, [&location](const CNetworkLocation& l) { return SameLocation(l, location); });
    if (same != m_locations.end()) {
        // A known location is moved, not doubled: A B C with C added becomes C A B.
        m_locations.erase(same);
    }
    m_locations.insert(m_locations.begin(), location);
}

bool CLocations::HasLocation() const {
    THREAD_MISC::CGuard guard(LocationsLock());
    return m_primary.IsUsable();
}

CNetworkLocation CLocations::GetPrimaryLocation() const {
    THREAD_MISC::CGuard guard(LocationsLock());
    return m_primary;
}

void CLocations::SetPrimaryLocation(const CNetworkLocation& location) {
    THREAD_MISC::CGuard guard(LocationsLock());
    m_primary = location;
}

bool CLocations::GetReliableAddress(CNetworkLocation& location, bool anyWeight) const {
    // Working on a copy lets the log call below run outside the guard.
    const CNetworkLocation primary = GetPrimaryLocation();
    if (IsReliableLocation(primary, anyWeight)) {
        location = primary;
        return true;
    }
    LogGlobal(kLogError, primary.IsUsable() ? L"GetReliableAddress: unreliable UDP location rejected"
                                            : L"GetReliableAddress: unavailable");
    return false;
}

bool CLocations::GetReliableAddressLocked(CNetworkLocation& location, bool anyWeight) const {
    THREAD_MISC::CGuard guard(LocationsLock());
    if (IsReliableLocation(m_primary, anyWeight)) {
        location = m_primary;
        return true;
    }
    // The first match in list order wins: after SetLocations with usable UDP ranks 5, 12 and 20,
    // and without anyWeight, that is 12.
    for (const CNetworkLocation& stored : m_locations) {
        if (IsReliableLocation(stored, anyWeight)) {
            location = stored;
            return true;
        }
    }
    return false;
}

bool CLocations::IsReliable() const {
    THREAD_MISC::CGuard guard(LocationsLock());
    return IsReliableLocation(m_primary, false);
}

bool CLocations::ClearReliableLocation() {
    THREAD_MISC::CGuard guard(LocationsLock());
    // An unreliable primary stays, for example UDP at rank 10; the stored list is not touched in
    // either case.
    if (!IsReliableLocation(m_primary, false)) {
        return false;
    }
    m_primary = CNetworkLocation{};
    return true;
}

bool GetReliableAddress(const CLocations& locations, CNetworkLocation& location, bool anyWeight) {
    return locations.GetReliableAddress(location, anyWeight);
}

}  // namespace BUDDY_
