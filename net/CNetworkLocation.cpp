/*
 * Tests only for zero, which reads the same in network byte order.
 */
#include "net/CNetworkLocation.h"

bool CNetworkLocation::IsUsable() const {
    return address.sin_port != 0 && address.sin_addr.s_addr != 0;
}
