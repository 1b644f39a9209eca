#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// One network interface of the system, as the adapter functions of the layer read it.
struct NetInterface {
    std::string name;
    unsigned index = 0;
    // ARPHRD_* of the link.
    unsigned short hardwareType = 0;
    bool loopback = false;
    bool wireless = false;
    std::vector<std::uint8_t> hardwareAddress;
    std::vector<in_addr> ipv4Addresses;
    // The gateway of the interface's first default route; 0 when it has none.
    in_addr gateway{};
};

// Where the adapter functions read the system; tests install a scripted source.
class INetInterfaceSource {
public:
    virtual ~INetInterfaceSource() = default;
    // False, with the thread's last error set, when the interfaces cannot be read.
    virtual bool ReadInterfaces(std::vector<NetInterface>& interfaces) = 0;
    // A datagram socket that receives the kernel's route messages about IPv4 addresses (netlink, NETLINK_ROUTE,
    // group RTMGRP_IPV4_IFADDR), owned by the caller; -1, with the last error set, when none can be opened.
    virtual int OpenAddressChangeSocket() = 0;
};

INetInterfaceSource& GetNetInterfaceSource();
// Installs `source` for the whole process; null restores the system's.
void SetNetInterfaceSource(INetInterfaceSource* source);

}  // namespace plat
