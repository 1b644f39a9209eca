/*
 * Compares locations field by field; address and port are compared as stored, in network byte
 * order.
 */
#include "net/CConnectionSettings.h"

#include "net/CNetworkLocation.h"

bool CConnectionSettings::Equals(const CNetworkLocation& first, const CNetworkLocation& second) {
    return first.address.sin_addr.s_addr == second.address.sin_addr.s_addr &&
           first.address.sin_port == second.address.sin_port && first.tcp == second.tcp;
}
