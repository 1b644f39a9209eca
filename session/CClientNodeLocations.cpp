#include <algorithm>

#include "app/CClient.h"
#include "foundation/ClientLog.h"
#include "net/CDispatcher.h"
#include "net/CNetworkList.h"
#include "net/ParseLocation.h"
#include "session/CClientNode.h"

// The client's own network locations: the addresses of its adapters at the link's UDP port, ranked by the best
// kind of adapter the machine has.

namespace {

constexpr int kRankEthernet = 100;
constexpr int kRankWireless = 80;
constexpr int kRankOther = 20;
// The rank of the location others reach the client at from outside.
constexpr int kRankExternal = 30;

int RankOf(const CNetworkList& adapters) {
    if (adapters.HasEthernet()) {
        return kRankEthernet;
    }
    return adapters.HasWireless() ? kRankWireless : kRankOther;
}

void SortByRank(std::vector<CNetworkLocation>& locations) {
    std::stable_sort(locations.begin(), locations.end(),
                     [](const CNetworkLocation& a, const CNetworkLocation& b) { return a.rank < b.rank; });
}

}  // namespace

void CClientNode::SetConnectionRank() {
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (!m_ownLocations.empty()) {
            return;
        }
    }
    const std::string port = std::to_string(m_dispatcher->GetUdpPort());
    const CNetworkList adapters;
    const int rank = RankOf(adapters);
    std::vector<CNetworkLocation> locations;
    for (int i = 0; i < adapters.Count(); ++i) {
        CNetworkLocation location;
        if (adapters.HasAddress(i) && net::ParseNumericLocation(location, adapters.GetAddressText(i) + ":" + port)) {
            locations.push_back(location);
        }
    }
    if (locations.empty()) {
        locations.push_back(m_dispatcher->GetLocalUdpAddress());
    }
    SortByRank(locations);
    if (m_client) {
        m_client->SetConnectionRank(rank);
    }
    LogToClient(m_client, kLogInfo, L"Set connection rank to %d", rank);
    THREAD_MISC::CGuard guard(m_lock);
    m_ownLocations = std::move(locations);
}

// The routers' bindings make the client reachable from outside: their locations join the own ones, and the
// controller sends the new list.
void CClientNode::SetPortMappings(const std::vector<CPortBinding>& bindings) {
    if (bindings.empty()) {
        return;
    }
    LogToClient(m_client, kLogInfo, L"Set up %u UPnP binding(s)", static_cast<unsigned>(bindings.size()));
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_bindings.insert(m_bindings.begin(), bindings.begin(), bindings.end());
        for (const CPortBinding& binding : bindings) {
            m_ownLocations.push_back(binding.location);
        }
        SortByRank(m_ownLocations);
    }
    if (m_client) {
        m_client->OnExternalAddressChanged();
    }
}

void CClientNode::EnsureOwnLocations() {
    SetConnectionRank();
}

bool CClientNode::GetOwnLocation(CNetworkLocation& location) const {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::find_if(m_ownLocations.begin(), m_ownLocations.end(),
                                    [](const CNetworkLocation& own) { return own.rank == kRankExternal; });
    location = found != m_ownLocations.end() ? *found : CNetworkLocation{};
    return found != m_ownLocations.end();
}

bool CClientNode::CopyOwnLocations(std::vector<CNetworkLocation>& locations) const {
    THREAD_MISC::CGuard guard(m_lock);
    locations = m_ownLocations;
    return !locations.empty();
}
