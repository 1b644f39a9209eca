#pragma once

#include <string>

// Where the promotion content and the usage analytics go, as the program's settings give them: installation
// settings outside the server configuration.
struct WebServiceSettings {
    // The promotion JSON (GetPromoUrl).
    std::string promoUrl;
    // The analytics host, reached over HTTPS, and the tracking id every hit carries.
    std::string analyticsHost;
    std::string analyticsTrackingId;
};

namespace net {

// The program's own settings.
WebServiceSettings DefaultWebServiceSettings();

}  // namespace net
