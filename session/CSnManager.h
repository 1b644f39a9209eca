#pragma once

#include <list>
#include <vector>

#include "foundation/CLock.h"
#include "net/CNetworkLocation.h"

class CClient;

// The supernode addresses of the session: the primary supernodes of the server configuration, at which the client
// asks for its nearest supernodes, and the current ones, at which it subscribes; the first current entry is the
// supernode in use, and one that fails is removed so that the next takes its place. Entries are copies. Two
// locations are the same supernode when their TCP flags, IPv4 addresses and ports are equal. Any thread: every
// operation holds the manager's lock while it reads or changes a list, and nothing else.
class CSnManager {
public:
    bool GetPrimaryAddress(CNetworkLocation& location) const;
    bool GetCurrentAddress(CNetworkLocation& location) const;
    // Copies of the whole lists, in order.
    std::vector<CNetworkLocation> GetPrimaryList() const;
    std::vector<CNetworkLocation> GetCurrentList() const;
    // Replaces the current list by the usable locations of `locations`, each once, ranked 100.
    void SetSupernodes(const std::vector<CNetworkLocation>& locations);
    void RemoveCurrentAddress(const CNetworkLocation& location);
    // Removes every entry at the location's IPv4 address from both lists, whatever its port and TCP flag. An
    // unresolved location (address zero, kept for a proxy) stands for its host text alone.
    void RemoveAddress(const CNetworkLocation& location);
    void Clear();
    // Appends the configured supernodes that resolve (with `keepUnresolved`, the others too, with a zero address) to
    // the primary list, unless they are listed already. Names are resolved outside the lock.
    void ResolveAddresses(CClient* client, bool keepUnresolved);

private:
    mutable THREAD_MISC::CLock m_lock;
    std::list<CNetworkLocation> m_primary;
    std::list<CNetworkLocation> m_current;
};
