#pragma once

#include <string>

#include "net/ServerDiscoverySettings.h"

// The service's own hosts as the program's settings give them, before a server configuration or discovery names
// others.
struct ServiceHostSettings {
    std::string profilesHost;
    std::string searchHost;
    std::string trendsHost;
    // The business service's default TLS host name: a realm equal to it selects the primary CA certificate and
    // allows server discovery.
    std::string businessTlsHost;
    ServerDiscoverySettings discovery;
};

namespace net {

// The program's own hosts and discovery pages.
ServiceHostSettings DefaultServiceHostSettings();

}  // namespace net
