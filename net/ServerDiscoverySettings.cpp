/*
 * Fills a new settings object with the built-in discovery pages and fallback text.
 */
#include "net/ServerDiscoverySettings.h"

ServerDiscoverySettings net::DefaultServerDiscoverySettings() {
    ServerDiscoverySettings settings;
    settings.pages = {L"https://discovery1.talvik.example/servers", L"https://discovery2.talvik.example/servers"};
    // Adjacent literals join without a separator, so each token's "#" must be written out.
    settings.builtInText =
        L"#MBMB#wlogin1-talvik-example:443#wlogin2-talvik-example:443#pprofiles-talvik-example"
        L"#ttrends-talvik-example#ssearch-talvik-example#MBMB#";
    return settings;
}
