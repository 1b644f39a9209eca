/*
 * Reduces the configured web host and the host of a link to lower-case text without a scheme, so
 * that the two can be compared. LinkHost first cuts out the authority with AuthorityOf and then
 * strips user information and port from it.
 */
#include "session/WebHostAddress.h"

#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"

namespace session {

namespace {

constexpr std::wstring_view kSecureScheme = L"https://";
constexpr std::wstring_view kPlainScheme = L"http://";

// The authority of a link: after the scheme, up to the path, query or fragment. Browsers take "\" for "/" in web
// links, so it ends the authority too.
std::wstring_view AuthorityOf(std::wstring_view url) {
    for (const std::wstring_view scheme : {kSecureScheme, kPlainScheme}) {
        if (url.size() >= scheme.size() && foundation::EqualsAsciiNoCase(url.substr(0, scheme.size()), scheme)) {
            const std::wstring_view rest = url.substr(scheme.size());
            return rest.substr(0, rest.find_first_of(L"/?#\\"));
        }
    }
    return {};
}

}  // namespace

WebHostAddress ParseWebHost(std::string_view configured) {
    WebHostAddress address;
    // Folded first, because the scheme tests below compare exactly with lower-case text.
    address.host = foundation::FoldCase(Utf8ToWide(configured));
    if (address.host.starts_with(kSecureScheme)) {
        address.host.erase(0, kSecureScheme.size());
        address.secure = true;
    } else if (address.host.starts_with(kPlainScheme)) {
        address.host.erase(0, kPlainScheme.size());
    }
    if (address.host.ends_with(L'/')) {
        address.host.pop_back();
    }
    return address;
}

std::wstring LinkHost(std::wstring_view url) {
    std::wstring_view host = AuthorityOf(url);
    // The last "@" ends the user information, so the authority "a@b@host" gives "host".
    if (const auto at = host.rfind(L'@'); at != std::wstring_view::npos) {
        host.remove_prefix(at + 1);
    }
    if (host.starts_with(L'[')) {
        // The colons inside an IPv6 literal start no port: "[::1]:8080" gives "[::1]". Without a
        // "]", find returns npos, npos + 1 wraps to 0 and the host is empty.
        host = host.substr(0, host.find(L']') + 1);
    } else {
        host = host.substr(0, host.find(L':'));
    }
    return foundation::FoldCase(host);
}

bool IsSecureLink(std::wstring_view url) {
    return url.size() >= kSecureScheme.size() &&
           foundation::EqualsAsciiNoCase(url.substr(0, kSecureScheme.size()), kSecureScheme);
}

}  // namespace session
