#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "client/ClientTypes.h"
#include "net/CNetworkLocation.h"
#include "session/DirectCandidate.h"

// The state of one direct exchange with a contact: its candidate locations, the first address that answered and
// whether the contact was reached. Used by the job that owns it, on that job's thread.
class CNetworkTarget {
public:
    static constexpr int kFailed = 0;
    static constexpr int kFinished = 1;
    static constexpr int kInitial = 2;
    static constexpr int kRunning = 3;

    // Keeps a copy of the contact's status record, when there is a contact.
    CNetworkTarget(int state, std::shared_ptr<BUDDY_::CItem> contact, const std::vector<CNetworkLocation>& locations,
                   bool includeUdp);

    // Each TCP location, or any location with `includeUdp`, becomes a candidate; a UDP location ranked above 10 also
    // gives a copy to be relayed through the supernode pipe.
    void AddLocations(const std::vector<CNetworkLocation>& locations, bool includeUdp);
    // Keeps `location` as the chosen address unless a usable one is chosen already.
    void SetAddressIfUnset(const CNetworkLocation& location);

    void SetReached() { m_reached = true; }
    bool IsReached() const { return m_reached; }
    int GetState() const { return m_state; }
    // Stamps the time of every change.
    void SetState(int state);
    std::uint64_t GetStateTime() const { return m_stateTime; }
    const std::shared_ptr<BUDDY_::CItem>& GetContact() const { return m_contact; }
    const CStatusRecord& GetStatusInfo() const { return m_status; }
    std::deque<DirectCandidate>& GetLocations() { return m_candidates; }
    const std::deque<DirectCandidate>& GetLocations() const { return m_candidates; }
    const CNetworkLocation& GetAddress() const { return m_address; }

private:
    int m_state;
    std::uint64_t m_stateTime = 0;
    std::shared_ptr<BUDDY_::CItem> m_contact;
    CStatusRecord m_status;
    std::deque<DirectCandidate> m_candidates;
    CNetworkLocation m_address;
    bool m_reached = false;
};
