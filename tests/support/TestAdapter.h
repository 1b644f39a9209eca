#pragma once

#include <arpa/inet.h>

#include "platform/net/NetInterfaces.h"

namespace test {

// The one Ethernet adapter of a test machine, with the IPv4 address `ipv4`.
inline plat::NetInterface TestAdapter(const char* ipv4) {
    plat::NetInterface adapter;
    adapter.name = "eth0";
    adapter.index = 2;
    adapter.hardwareType = 1;
    adapter.hardwareAddress = {0x02, 0, 0, 0, 0, 0x01};
    in_addr address{};
    inet_pton(AF_INET, ipv4, &address);
    adapter.ipv4Addresses = {address};
    return adapter;
}

}  // namespace test
