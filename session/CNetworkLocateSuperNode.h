#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/CNetworkLocation.h"

class CClient;
class CDispatcher;

// Asks the primary supernodes of the server configuration for the nearest supernodes ("find_nearest") and makes
// them the current ones. Each primary address is asked on its own port and on the supernode ports a firewall or a
// proxy is likely to let through; an address that answers on none is dropped. Runs synchronously on the caller's
// thread, blocking up to 20 s of reading per port.
class CNetworkLocateSuperNode {
public:
    CNetworkLocateSuperNode(CClient* client, std::shared_ptr<CDispatcher> dispatcher, bool tcpOnly, bool proxy);

    void Run();
    // True until an address answered: the run failed.
    bool IsRunning() const { return m_running; }
    // "address: text" of each primary address that gave an error text, separated by "; ".
    const std::string& GetErrors() const { return m_errors; }
    // The ports asked, in order; 0 stands for the address's own port.
    const std::vector<std::uint16_t>& GetPorts() const { return m_ports; }

private:
    // Asks one primary address on every port of the list; true when one answered. `error` keeps the last error text.
    bool AskOnEveryPort(CNetworkLocation address, std::string& error);
    bool FindNearest(const CNetworkLocation& address, std::string& error);
    bool IsAskable(const CNetworkLocation& address) const;
    // The supernodes of a "find_nearest" reply, entered as the asked address's kind of location requires.
    std::vector<CNetworkLocation> Expand(const CNetworkLocation& asked,
                                         const std::vector<CNetworkLocation>& found) const;
    void AppendError(const CNetworkLocation& address, const std::string& error);

    CClient* const m_client;
    const std::shared_ptr<CDispatcher> m_dispatcher;
    const bool m_tcpOnly;
    const bool m_proxy;
    bool m_running = true;
    std::string m_errors;
    std::vector<std::uint16_t> m_ports;
};
