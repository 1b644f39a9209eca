#pragma once

#include <string>
#include <vector>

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
    // The hosts (names or addresses, lower case) that company logos are fetched from, over https only; a logo URL
    // of another host is never requested.
    std::vector<std::string> logoHosts;
    // The domain of the business networks, beginning with a dot: a network's name with it appended is the host its
    // configuration is downloaded from.
    std::string networkDomainSuffix;
    ServerDiscoverySettings discovery;
};

namespace net {

// The program's own hosts and discovery pages.
ServiceHostSettings DefaultServiceHostSettings();

}  // namespace net
