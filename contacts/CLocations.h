#pragma once

#include <vector>

#include "foundation/CLock.h"
#include "net/CNetworkLocation.h"

namespace BUDDY_ {

// The network locations of a contact: the stored ones, kept in ascending order of weight (the location's rank),
// and one primary location, the last address that answered. Guarded by the item's model lock.
class CLocations {
public:
    virtual ~CLocations() = default;

    std::vector<CNetworkLocation> GetLocations() const;
    // Sorts by weight, lowest first, and forgets a primary location that none of them equals.
    void SetLocations(std::vector<CNetworkLocation> locations);
    // The record becomes the primary location and moves to the front of the stored ones.
    void AddLocation(const CNetworkLocation& location);
    // The primary location has both an address and a port.
    bool HasLocation() const;
    CNetworkLocation GetPrimaryLocation() const;

    // The primary location when it is usable: address and port set, and TCP, a weight above 10 or `anyWeight`.
    // A refusal is logged.
    bool GetReliableAddress(CNetworkLocation& location, bool anyWeight) const;
    // The same test on the primary location, then on each stored one in order.
    bool GetReliableAddressLocked(CNetworkLocation& location, bool anyWeight) const;
    // The primary location passes the test without `anyWeight`; nothing is logged.
    bool IsReliable() const;
    // Forgets the primary location when it passes that test; returns whether it did.
    bool ClearReliableLocation();

protected:
    void SetPrimaryLocation(const CNetworkLocation& location);
    virtual THREAD_MISC::CLock& LocationsLock() const = 0;

private:
    std::vector<CNetworkLocation> m_locations;
    CNetworkLocation m_primary;
};

// The contact's usable primary location, as CLocations::GetReliableAddress.
bool GetReliableAddress(const CLocations& locations, CNetworkLocation& location, bool anyWeight);

}  // namespace BUDDY_
