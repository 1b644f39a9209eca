#pragma once

#include <cstdint>
#include <string>

// What a router's port mapping gave: the external port (0: no mapping) and the external IPv4 address as text.
struct UpnpMapping {
    std::uint16_t port = 0;
    std::string externalAddress;
};

// Asks the router of a local network adapter to forward a UDP port to it. The discovery worker maps while the
// client node's thread may unmap: an implementation guards its own state, and nobody calls it under the node lock.
class IUpnpClient {
public:
    virtual ~IUpnpClient() = default;

    // Forwards `port` to `localAddress` through the router at `gateway` (dotted texts); blocks during discovery.
    virtual UpnpMapping MapPort(std::uint16_t port, const std::string& localAddress, const std::string& gateway) = 0;
    // Removes the mapping made for `localAddress`, if any.
    virtual void UnmapPort(const std::string& localAddress) = 0;
};
