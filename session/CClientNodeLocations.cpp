#include <algorithm>
#include <utility>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "net/CDispatcher.h"
#include "net/CNetworkList.h"
#include "net/CUpnpThread.h"
#include "net/IUpnpClient.h"
#include "net/ParseLocation.h"
#include "session/CClientNode.h"

// The client's own network locations: the addresses of its adapters at the link's UDP port, ranked by the best
// kind of adapter the machine has, and the locations that the routers' port bindings make reachable from outside.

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

bool SameLocation(const CNetworkLocation& a, const CNetworkLocation& b) {
    return a.text == b.text && a.address.sin_addr.s_addr == b.address.sin_addr.s_addr &&
           a.address.sin_port == b.address.sin_port;
}

bool Contains(const std::vector<CNetworkLocation>& locations, const CNetworkLocation& location) {
    return std::any_of(locations.begin(), locations.end(),
                       [&](const CNetworkLocation& listed) { return SameLocation(listed, location); });
}

// Asks the router, which may take a while: never under the node lock.
void Unmap(const std::shared_ptr<IUpnpClient>& upnp, const std::vector<CPortBinding>& bindings) {
    if (!upnp) {
        return;
    }
    for (const CPortBinding& binding : bindings) {
        upnp->UnmapPort(binding.localAddress);
    }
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

bool CClientNode::SetOwnLocations(const std::vector<CNetworkLocation>& locations) {
    std::shared_ptr<IUpnpClient> upnp;
    std::vector<CPortBinding> left;
    {
        THREAD_MISC::CGuard guard(m_lock);
        upnp = m_upnpClient;
        if (upnp) {
            const auto kept = std::stable_partition(m_bindings.begin(), m_bindings.end(), [&](const CPortBinding& b) {
                return Contains(locations, b.location);
            });
            left.assign(kept, m_bindings.end());
            m_bindings.erase(kept, m_bindings.end());
        }
        m_ownLocations = locations;
        SortByRank(m_ownLocations);
    }
    Unmap(upnp, left);
    return true;
}

void CClientNode::StartPortMapping() {
    DropDiscoveryWorker();
    std::shared_ptr<IUpnpClient> upnp;
    std::shared_ptr<CUserSettingsWin32> settings;
    {
        THREAD_MISC::CGuard guard(m_lock);
        upnp = m_upnpClient;
        settings = m_settings;
    }
    if (!upnp || !settings || settings->GetDisableUPnP()) {
        return;
    }
    auto worker = std::make_unique<CUpnpThread>(upnp, this, m_dispatcher->GetUdpPort());
    // A worker that another call started meanwhile goes once the lock was released.
    std::unique_ptr<CUpnpThread> replaced;
    {
        THREAD_MISC::CGuard guard(m_lock);
        replaced = std::exchange(m_upnpWorker, std::move(worker));
    }
}

void CClientNode::RemovePortMappings() {
    // First, so that no report of the worker comes after the bindings were taken.
    DropDiscoveryWorker();
    std::shared_ptr<IUpnpClient> upnp;
    std::vector<CPortBinding> bindings;
    {
        THREAD_MISC::CGuard guard(m_lock);
        upnp = m_upnpClient;
        bindings.swap(m_bindings);
        m_ownLocations.clear();
    }
    Unmap(upnp, bindings);
}

// The worker's destructor waits for a report under way, and the report takes the node lock: the worker is taken
// out under the lock and destroyed after it was released.
void CClientNode::DropDiscoveryWorker() {
    std::unique_ptr<CUpnpThread> worker;
    {
        THREAD_MISC::CGuard guard(m_lock);
        worker.swap(m_upnpWorker);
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
