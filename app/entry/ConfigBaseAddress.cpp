/*
 * Turns a typed or configured name into a download address by adding a scheme, a domain suffix and
 * the download path where needed. The two builders differ in when the suffix applies.
 */
#include "app/entry/ConfigBaseAddress.h"

#include <algorithm>
#include <cctype>

#include "foundation/vocabulary/CaseFold.h"

namespace {

constexpr const char* kDownloadPath = "/download/";

// The cast to unsigned char matters, as std::tolower is undefined for negative values.
std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool BeginsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && IsEqualNoCaseA(std::string_view(text).substr(0, prefix.size()), prefix);
}

std::string WithSuffixUnlessHeld(std::string address, const std::string& suffix) {
    // The suffix counts as held wherever it stands in the address, not only at its end.
    if (LowerAscii(address).find(LowerAscii(suffix)) == std::string::npos) {
        address += suffix;
    }
    return address;
}

}  // namespace

std::string WizardBaseAddress(const std::string& typed, bool isNetwork, const std::string& domainSuffix) {
    // A typed scheme settles the address: it gets no suffix, even for a network.
    if (typed.size() >= 7 && (BeginsWithNoCase(typed, "https:") || BeginsWithNoCase(typed, "http:/"))) {
        return typed + kDownloadPath;
    }
    const std::string address = "https://" + typed;
    return (isNetwork ? WithSuffixUnlessHeld(address, domainSuffix) : address) + kDownloadPath;
}

std::string InstallerBaseAddress(const std::string& value, bool isServer, const std::string& domainSuffix) {
    std::string address = value;
    if (value.size() < 8 || !(BeginsWithNoCase(value, "https:") || BeginsWithNoCase(value, "http:"))) {
        address = "https://" + value;
    }
    if (!isServer) {
        return WithSuffixUnlessHeld(address, domainSuffix) + kDownloadPath;
    }
    const std::string afterScheme = address.substr(address.find(':') + 1);
    if (afterScheme.find_first_of(".:") == std::string::npos) {
        address += domainSuffix;
    }
    return address + kDownloadPath;
}
