#pragma once

#include <string>

// Where the promotion content and the usage analytics go: the promotion address is an installation setting outside
// the server configuration, the analytics host and tracking id are what the server configuration names.
struct WebServiceSettings {
    // The promotion JSON (GetPromoUrl).
    std::string promoUrl;
    // The analytics host, reached over HTTPS, and the tracking id every hit carries; without both nothing is sent.
    std::string analyticsHost;
    std::string analyticsTrackingId;
};

namespace net {

// The program's own settings: the promotion address, and no analytics.
WebServiceSettings DefaultWebServiceSettings();

}  // namespace net
