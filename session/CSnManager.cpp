#include "session/CSnManager.h"

#include <algorithm>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "net/CServers.h"
#include "net/GetAddrInf.h"
#include "session/DefaultSupernodePort.h"
#include "session/LocationList.h"

namespace {

constexpr int kSupernodeRank = 100;

bool IsUnresolved(const CNetworkLocation& location) {
    return location.address.sin_addr.s_addr == 0;
}

// Unresolved entries all have the zero address: only their host texts tell them apart.
bool SameEntry(const CNetworkLocation& a, const CNetworkLocation& b) {
    if (IsUnresolved(a) || IsUnresolved(b)) {
        return IsUnresolved(a) && IsUnresolved(b) && a.text == b.text;
    }
    return session::IsSameLocation(a, b);
}

bool SameAddress(const CNetworkLocation& entry, const CNetworkLocation& location) {
    if (IsUnresolved(location)) {
        return IsUnresolved(entry) && entry.text == location.text;
    }
    return entry.address.sin_addr.s_addr == location.address.sin_addr.s_addr;
}

bool CopyFirst(const std::list<CNetworkLocation>& list, CNetworkLocation& location) {
    if (list.empty()) {
        return false;
    }
    location = list.front();
    return true;
}

// The configured host `text` as a primary entry; false when it does not resolve.
bool ResolveSupernode(CClient* client, const std::string& text, CNetworkLocation& location) {
    location.text = text;
    location.rank = kSupernodeRank;
    return GetAddrInf(foundation::ClientLogger(client), location.address, text, session::kDefaultSupernodePortText);
}

}  // namespace

bool CSnManager::GetPrimaryAddress(CNetworkLocation& location) const {
    THREAD_MISC::CGuard guard(m_lock);
    return CopyFirst(m_primary, location);
}

bool CSnManager::GetCurrentAddress(CNetworkLocation& location) const {
    THREAD_MISC::CGuard guard(m_lock);
    return CopyFirst(m_current, location);
}

std::vector<CNetworkLocation> CSnManager::GetPrimaryList() const {
    THREAD_MISC::CGuard guard(m_lock);
    return {m_primary.begin(), m_primary.end()};
}

std::vector<CNetworkLocation> CSnManager::GetCurrentList() const {
    THREAD_MISC::CGuard guard(m_lock);
    return {m_current.begin(), m_current.end()};
}

void CSnManager::SetSupernodes(const std::vector<CNetworkLocation>& locations) {
    THREAD_MISC::CGuard guard(m_lock);
    m_current.clear();
    for (const CNetworkLocation& location : locations) {
        const bool listed = std::ranges::any_of(
            m_current, [&location](const CNetworkLocation& entry) { return session::IsSameLocation(entry, location); });
        if (location.address.sin_port == 0 || IsUnresolved(location) || listed) {
            continue;
        }
        m_current.push_back(location);
        m_current.back().rank = kSupernodeRank;
    }
}

void CSnManager::RemoveCurrentAddress(const CNetworkLocation& location) {
    THREAD_MISC::CGuard guard(m_lock);
    m_current.remove_if(
        [&location](const CNetworkLocation& entry) { return session::IsSameLocation(entry, location); });
}

void CSnManager::RemoveAddress(const CNetworkLocation& location) {
    const auto matches = [&location](const CNetworkLocation& entry) { return SameAddress(entry, location); };
    THREAD_MISC::CGuard guard(m_lock);
    m_current.remove_if(matches);
    m_primary.remove_if(matches);
}

void CSnManager::Clear() {
    THREAD_MISC::CGuard guard(m_lock);
    m_current.clear();
    m_primary.clear();
}

void CSnManager::ResolveAddresses(CClient* client, bool keepUnresolved) {
    const auto servers = client ? client->GetServers() : nullptr;
    if (!servers) {
        return;
    }
    for (const std::string& text : servers->GetSupernodes()) {
        CNetworkLocation location;
        if (!ResolveSupernode(client, text, location) && !keepUnresolved) {
            continue;
        }
        THREAD_MISC::CGuard guard(m_lock);
        const bool listed = std::ranges::any_of(
            m_primary, [&location](const CNetworkLocation& entry) { return SameEntry(entry, location); });
        if (!listed) {
            m_primary.push_back(location);
        }
    }
}
