#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

class CClient;

namespace commands {

// The hosts pictures are fetched from: only the service's own. A server named in a received "image" message is
// another user's text, and fetching from any host it names would let that user make the client connect anywhere
// and hand it what it likes. Known are the login and load servers, the supernodes of the configuration and of the
// address list, the current supernode, the web and profiles hosts, the servers that answered the user's own
// uploads, and the further picture hosts of the setting "PictureHosts" (none by default).
//
// Shared by the controller's threads; guards itself.
class PictureHosts {
public:
    // Remembers the host of the server that answered an upload of the user's.
    void AddUploadServer(std::string_view address);
    // Whether the host of `address` ("host:port", a URL or a location text) is one of the service's.
    bool IsKnown(CClient* client, std::string_view address) const;

    // The host of an address text, in lower case: without a "TCP " or "UDP " prefix, a scheme, a path, a port or a
    // rank.
    static std::string HostOf(std::string_view address);

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_hosts;
};

}  // namespace commands
