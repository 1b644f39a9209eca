/*
 * Decides whether an address names a host that pictures may be fetched from. Addresses are reduced
 * by HostOf to a bare lower-case host, and both sides of a comparison go through it, since the
 * sets match exactly. Upload servers are remembered in a set under the mutex, while the hosts from
 * configuration and session are gathered anew for each check that needs them, so changes there
 * count at once.
 */
#include "commands/PictureHosts.h"

#include <algorithm>
#include <vector>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CNetworkLocation.h"
#include "net/CServers.h"
#include "session/CSnManager.h"

namespace commands {
namespace {

std::string LocationHost(const CNetworkLocation& location) {
    return PictureHosts::HostOf(FormatAddress(location.address, 0, false, true));
}

// The service's own hosts as the client's configuration and session know them.
std::set<std::string> ServiceHosts(CClient* client) {
    std::set<std::string> hosts;
    // Each source may be absent and is then passed over, leaving the hosts of the others.
    if (const auto servers = client->GetServers()) {
        for (const std::string& text :
             {servers->GetLoginAddress(), servers->GetWebHost(), servers->GetProfilesAddress()}) {
            hosts.insert(PictureHosts::HostOf(text));
        }
        for (const std::string& text : servers->GetSupernodes()) {
            hosts.insert(PictureHosts::HostOf(text));
        }
        if (const auto loadServers = servers->GetLoadServerManager()) {
            std::vector<CNetworkLocation> list;
            // The loop walks this local list, not the manager's own.
            loadServers->Snapshot(list);
            for (const CNetworkLocation& location : list) {
                hosts.insert(LocationHost(location));
            }
        }
    }
    if (const auto supernodes = client->GetSnManager()) {
        for (const auto& list : {supernodes->GetPrimaryList(), supernodes->GetCurrentList()}) {
            for (const CNetworkLocation& location : list) {
                hosts.insert(LocationHost(location));
            }
        }
    }
    if (const CNetworkLocation current = client->GetCurrentSupernode(); current.IsUsable()) {
        hosts.insert(LocationHost(current));
    }
    if (const auto settings = client->GetSettings()) {
        for (const std::wstring& host : settings->GetPictureHosts()) {
            hosts.insert(PictureHosts::HostOf(WideToUtf8(host)));
        }
    }
    // A text without a host reduces to an empty string, which must not stand in the set as a known
    // host.
    hosts.erase(std::string());
    return hosts;
}

}  // namespace

void PictureHosts::AddUploadServer(std::string_view address) {
    // The host is worked out before the lock is taken, and an empty one is never stored.
    if (std::string host = HostOf(address); !host.empty()) {
        std::lock_guard lock(m_mutex);
        m_hosts.insert(std::move(host));
    }
}

bool PictureHosts::IsKnown(CClient* client, std::string_view address) const {
    const std::string host = HostOf(address);
    if (host.empty()) {
        return false;
    }
    {
        // The block ends the lock before ServiceHosts calls into the client, so no client call
        // runs while the mutex is held.
        std::lock_guard lock(m_mutex);
        if (m_hosts.count(host) != 0) {
            return true;
        }
    }
    // Without a client only the remembered upload servers are known.
    return client && ServiceHosts(client).count(host) != 0;
}

std::string PictureHosts::HostOf(std::string_view address) {
    // Both prefixes are four characters long with their space. They have to go before the cut
    // below, which stops at a space and would otherwise leave "tcp" as the host.
    if (foundation::StartsWithAsciiNoCase(address, "tcp ") || foundation::StartsWithAsciiNoCase(address, "udp ")) {
        address.remove_prefix(4);
    }
    // The scheme goes before the cut too, or its colon would end the text. A text without one is
    // left as it is.
    if (const auto scheme = address.find("://"); scheme != std::string_view::npos) {
        address.remove_prefix(scheme + 3);
    }
    // Cuts at the first slash, colon or space, or keeps the whole text when there is none: "TCP
    // Pics:8080 3" has become "Pics:8080 3", is cut to "Pics" and ends as "pics".
    address = address.substr(0, address.find_first_of("/: "));
    std::string host(address);
    // Only A to Z are changed, so the result does not hang on the locale and other bytes stay as
    // they came.
    std::transform(host.begin(), host.end(), host.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return host;
}

}  // namespace commands
