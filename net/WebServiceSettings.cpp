/*
 * Sets only the promotion address; the analytics texts stay empty.
 */
#include "net/WebServiceSettings.h"

WebServiceSettings net::DefaultWebServiceSettings() {
    WebServiceSettings settings;
    settings.promoUrl = "https://promo.talvik.example/promo.json";
    return settings;
}
