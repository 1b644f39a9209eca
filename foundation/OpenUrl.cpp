#include "foundation/OpenUrl.h"

#include <algorithm>
#include <array>

#include "foundation/CLogger.h"
#include "foundation/CaseFold.h"
#include "foundation/TextConvert.h"
#include "platform/Process.h"

namespace {

bool HasAllowedScheme(std::wstring_view url) {
    constexpr std::array<std::wstring_view, 3> kPrefixes{L"http://", L"https://", L"mailto:"};
    return std::ranges::any_of(kPrefixes, [&](std::wstring_view prefix) {
        return url.size() > prefix.size() && IsEqualNoCase(url.substr(0, prefix.size()), prefix);
    });
}

// A link holds no blank or control character (those travel percent-encoded), so one that does is no link.
bool HasOnlyLinkCharacters(std::wstring_view url) {
    return std::ranges::none_of(url, [](wchar_t c) { return c <= L' ' || c == 0x7F; });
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
    if (!plat::StartProcess({"xdg-open", WideToUtf8(url)})) {
        LogGlobal(kLogError, L"OpenUrl: could not start xdg-open");
    }
}
