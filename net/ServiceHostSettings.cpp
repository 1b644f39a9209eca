/*
 * Fills in the default hosts and takes the discovery part from DefaultServerDiscoverySettings.
 */
#include "net/ServiceHostSettings.h"

ServiceHostSettings net::DefaultServiceHostSettings() {
    ServiceHostSettings settings;
    settings.profilesHost = "profiles.talvik.example";
    settings.searchHost = "search.talvik.example";
    settings.trendsHost = "trends.talvik.example";
    settings.businessTlsHost = "login.talvik.example";
    // Copies profilesHost, so it must come after that assignment; earlier, the list would hold an
    // empty name.
    settings.logoHosts = {settings.profilesHost};
    settings.networkDomainSuffix = ".biz.talvik.example";
    settings.discovery = net::DefaultServerDiscoverySettings();
    return settings;
}
