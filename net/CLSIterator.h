#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "net/CNetworkLocation.h"

class CLSManager;
class CLogger;

// A requester's cursor through the load servers: it walks its own snapshot of the list, taken at construction,
// and reports each result back to the manager. The usual loop: while not at the end, take the next address, send
// the request there and report the result; a success ends the loop. Used by one thread.
class CLSIterator {
public:
    // `log` must outlive the iterator.
    CLSIterator(std::shared_ptr<CLSManager> manager, CLogger* log);

    bool AtEnd() const { return m_position >= m_snapshot.size(); }
    // The next entry; an empty location (0.0.0.0:0) at the end.
    CNetworkLocation Next();
    // Reorders the manager's list; logs the result when this report or the one before it was a failure.
    void ReportResult(const CNetworkLocation& address, bool failed);

private:
    std::shared_ptr<CLSManager> m_manager;
    CLogger* m_log;
    std::vector<CNetworkLocation> m_snapshot;
    std::size_t m_position = 0;
    bool m_lastFailed = false;
};
