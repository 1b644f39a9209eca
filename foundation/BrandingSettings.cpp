/*
 * Fills one structure with the program's texts, pages and addresses and returns it by value, so
 * callers can change their copy freely.
 */
#include "foundation/BrandingSettings.h"

namespace foundation {

BrandingSettings DefaultBrandingSettings() {
    // A field without a line below stays empty.
    BrandingSettings settings;
    settings.legalNotice = L"Copyright (C) The talvik developers";
    settings.mainUrl = L"https://www.talvik.example/business";
    settings.reportUrl = L"https://www.talvik.example/report-abuse";
    settings.helpUrl = L"https://support.talvik.example/";
    settings.supportAddress = L"support@talvik.example";
    settings.abuseReportHost = L"https://www.talvik.example";
    settings.mapUrl = L"https://maps.talvik.example";
    return settings;
}

}  // namespace foundation
