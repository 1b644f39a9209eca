#include "net/WebServiceSettings.h"

WebServiceSettings net::DefaultWebServiceSettings() {
    WebServiceSettings settings;
    settings.promoUrl = "https://promo.talvik.example/promo.json";
    settings.analyticsHost = "analytics.talvik.example";
    settings.analyticsTrackingId = "UA-00000000-1";
    return settings;
}
