#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/BackupHole.h"

// The addresses of one web service of the server configuration: the candidates tried so far, in order, and the one
// in use. An address is formed from a host: the host, then ":" and the service's port when it has one and the host
// names none, then the service's path. Used under the configuration's lock.
class CServiceAddressList {
public:
    // Which host of a discovery entry belongs to this service.
    using Selector = std::wstring BackupHole::*;

    // `host` becomes the first candidate and current; a port of 0 adds none.
    CServiceAddressList(const std::string& host, std::uint16_t port, std::string path, Selector selector);

    const std::string& GetCurrent() const { return m_current; }
    std::size_t GetCandidateCount() const { return m_candidates.size(); }

    // Forgets every candidate: `host` becomes the only one and current.
    void Replace(const std::string& host);
    // Appends the address of `host` and makes it current.
    void Add(const std::string& host);
    // Add with this service's host of `entry`.
    void AddDiscovered(const BackupHole& entry);
    void ResetToFirst();

private:
    std::string FormAddress(const std::string& host) const;

    std::vector<std::string> m_candidates;
    std::string m_current;
    std::uint16_t m_port;
    std::string m_path;
    Selector m_selector;
};
