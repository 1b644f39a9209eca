#pragma once

#include <string>

#include "net/CNetworkLocation.h"

// A port forwarded by the router: the location it makes reachable from outside, and the local address it was
// mapped for.
struct CPortBinding {
    CNetworkLocation location;
    std::string localAddress;
};
