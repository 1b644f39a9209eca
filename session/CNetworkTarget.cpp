#include "session/CNetworkTarget.h"

#include "contacts/CBuddy.h"
#include "foundation/Clocks.h"

namespace {

constexpr int kRelayedAboveRank = 10;

}  // namespace

CNetworkTarget::CNetworkTarget(int state, std::shared_ptr<BUDDY_::CItem> contact,
                               const std::vector<CNetworkLocation>& locations, bool includeUdp)
    : m_state(state), m_contact(std::move(contact)) {
    if (const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(m_contact.get())) {
        m_status = buddy->GetStatusInfo();
    }
    AddLocations(locations, includeUdp);
    m_stateTime = GetTickCount64Ms();
}

void CNetworkTarget::AddLocations(const std::vector<CNetworkLocation>& locations, bool includeUdp) {
    for (const CNetworkLocation& location : locations) {
        if (location.tcp || includeUdp) {
            m_candidates.push_back({DirectCandidate::kNew, location, nullptr});
        }
        if (!location.tcp && location.rank > kRelayedAboveRank) {
            CNetworkLocation relayed = location;
            relayed.tcp = true;
            relayed.relayed = true;
            m_candidates.push_back({DirectCandidate::kNew, relayed, nullptr});
        }
    }
}

void CNetworkTarget::SetAddressIfUnset(const CNetworkLocation& location) {
    if (!m_address.IsUsable()) {
        m_address = location;
    }
}

void CNetworkTarget::SetState(int state) {
    if (state != m_state) {
        m_state = state;
        m_stateTime = GetTickCount64Ms();
    }
}
