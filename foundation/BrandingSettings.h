#pragma once

#include <string>

// The maker's texts and pages that the branding hands to the windows: installation settings of the build, with
// placeholder values until a maker fills them in.
struct BrandingSettings {
    // The line of the about box under the product name.
    std::wstring legalNotice;
    // The home page of the business edition, the report page and the support site.
    std::wstring mainUrl;
    std::wstring reportUrl;
    std::wstring helpUrl;
    // The address that users write to about a problem report the program could not deliver.
    std::wstring supportAddress;
    // The service's host that takes reports of abusive channels and users, with its scheme and without a "/".
    std::wstring abuseReportHost;
    // The map service whose place pages show the locations of the history.
    std::wstring mapUrl;
};

namespace foundation {

// The program's own settings.
BrandingSettings DefaultBrandingSettings();

}  // namespace foundation
