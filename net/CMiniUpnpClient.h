#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "net/IUpnpClient.h"

struct UPNPDev;

// Port mapping over miniupnpc: one mapping per local address, made on the router that is that address's gateway.
// The discovery worker maps while the client node's thread unmaps: the table of mappings has a lock of its own,
// held only around the table, never while the router is asked.
class CMiniUpnpClient : public IUpnpClient {
public:
    // Finds the UPnP devices of the network; the list is released with freeUPNPDevlist. Tests hand in their own.
    using Discover = std::function<UPNPDev*()>;

    // Discovers by SSDP multicast.
    CMiniUpnpClient();
    explicit CMiniUpnpClient(Discover discover);
    ~CMiniUpnpClient() override;
    CMiniUpnpClient(const CMiniUpnpClient&) = delete;
    CMiniUpnpClient& operator=(const CMiniUpnpClient&) = delete;

    UpnpMapping MapPort(std::uint16_t port, const std::string& localAddress, const std::string& gateway) override;
    void UnmapPort(const std::string& localAddress) override;

private:
    struct Mapping {
        std::string controlUrl;
        std::string serviceType;
        std::uint16_t port = 0;
        UpnpMapping result;
    };

    UpnpMapping AddMapping(std::uint16_t port, const std::string& localAddress, const std::string& gateway);
    static void DeleteMapping(const Mapping& mapping);

    Discover m_discover;
    std::mutex m_mutex;
    std::map<std::string, Mapping> m_mappings;
};
