#include "foundation/OpenUrl.h"

#include <algorithm>
#include <array>

#include "foundation/CLogger.h"
#include "foundation/MailtoLink.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Process.h"

namespace {

// Started by its full path: a search of PATH could find a program of that name in the current folder.
constexpr const char* kOpener = "/usr/bin/xdg-open";
constexpr std::wstring_view kMailto = L"mailto:";

bool HasPrefix(std::wstring_view url, std::wstring_view prefix) {
    return url.size() > prefix.size() && IsEqualNoCase(url.substr(0, prefix.size()), prefix);
}

bool HasAllowedScheme(std::wstring_view url) {
    constexpr std::array<std::wstring_view, 3> kPrefixes{L"http://", L"https://", kMailto};
    return std::ranges::any_of(kPrefixes, [&](std::wstring_view prefix) { return HasPrefix(url, prefix); });
}

// A link holds no blank or control character (those travel percent-encoded), so one that does is no link. Nor
// does it hold a character that reorders the text around it (bidirectional embeddings, overrides and isolates),
// with which a link can be shown as another one.
bool HasOnlyLinkCharacters(std::wstring_view url) {
    return std::ranges::none_of(url, [](wchar_t c) {
        const bool control = c <= L' ' || (c >= 0x7F && c <= 0x9F);
        const bool reordering = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        return control || reordering;
    });
}

// The scheme for the log line; the rest of a link may carry a session identifier and is never logged.
std::wstring SchemeOf(std::wstring_view url) {
    const auto colon = url.find(L':');
    return colon == std::wstring_view::npos ? std::wstring()
                                            : std::wstring(url.substr(0, std::min<std::size_t>(colon, 16)));
}

}  // namespace

void OpenUrl(std::wstring_view url) {
    if (url.empty()) {
        return;
    }
    if (!HasAllowedScheme(url) || !HasOnlyLinkCharacters(url)) {
        LogGlobal(kLogError, L"OpenUrl: refused a link with scheme '%s'; only http, https and mailto links are opened",
                  SchemeOf(url));
        return;
    }
    const std::wstring link = HasPrefix(url, kMailto) ? foundation::KeepMessageFieldsOfMailto(url) : std::wstring(url);
    if (!plat::StartProcess({kOpener, WideToUtf8(link)})) {
        LogGlobal(kLogError, L"OpenUrl: could not start xdg-open");
    }
}
