/*
 * Opens WinInet sessions from the proxy settings and reads a response's numeric headers as plain
 * numbers. QueryStatusAndLength ties the request side together: it reads the status, lets
 * ResendWithProxyAuth answer a proxy's challenge, reads the status again after a resend and only
 * then asks for the length. A header that cannot be read comes out as 0, so a caller cannot tell
 * it from a header that says 0.
 */
#include "net/HttpSession.h"

#include <limits>

#include "foundation/CUserSettings.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/GuardedWinInet.h"

namespace {

constexpr int kProxyChallenge = 407;
// Header texts are read into room for this many characters; a longer one counts as unreadable.
constexpr std::size_t kHeaderTextLimit = 32;

// The leading decimal digits of `text`, saturating; 0 without any.
std::uint64_t LeadingNumber(const std::wstring& text) {
    std::uint64_t number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            break;
        }
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        // Tested before the multiplication, because unsigned arithmetic would wrap silently. After
        // the digits 1844674407370955161 a further 5 still fits and gives the maximum exactly,
        // while a 6 saturates.
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        number = number * 10 + digit;
    }
    return number;
}

std::uint64_t ReadNumber(plat::HINTERNET request, plat::DWORD infoLevel, CLogger* log) {
    std::wstring text;
    if (!GuardedHttpQueryInfo(request, infoLevel, &text, log) || text.size() > kHeaderTextLimit) {
        return 0;
    }
    return LeadingNumber(text);
}

}  // namespace

plat::HINTERNET net::OpenInternetSession(const CUserSettings* settings, CLogger* log) {
    const std::wstring agent = GetAppShortName();
    const std::string server = settings ? settings->GetProxyServer() : std::string();
    if (settings && settings->GetProxyEnable() && !server.empty()) {
        // WinInet takes a bare server for all protocols and wants "socks=" before a SOCKS proxy.
        // With the server "host:1080" the type "SOCKS5" gives "socks=host:1080"; any other type
        // leaves "host:1080".
        const std::wstring prefix = settings->GetProxyType() == "SOCKS5" ? L"socks=" : L"";
        return GuardedInternetOpen(agent, plat::INTERNET_OPEN_TYPE_PROXY, prefix + Utf8ToWide(server), L"<local>", log);
    }
    return GuardedInternetOpen(agent, plat::INTERNET_OPEN_TYPE_PRECONFIG, L"", L"", log);
}

int net::ReadStatusCode(plat::HINTERNET request, CLogger* log) {
    const std::uint64_t status = ReadNumber(request, plat::HTTP_QUERY_STATUS_CODE, log);
    // A status has three digits, so a larger number is treated as unreadable. The test also keeps
    // a saturated 64-bit value out of the cast to int.
    return status > 999 ? 0 : static_cast<int>(status);
}

std::uint64_t net::ReadContentLength(plat::HINTERNET request, CLogger* log) {
    return ReadNumber(request, plat::HTTP_QUERY_CONTENT_LENGTH, log);
}

bool ResendWithProxyAuth(plat::HINTERNET request, int status, const CUserSettings* settings, std::string_view body,
                         CLogger* log) {
    if (status != kProxyChallenge || !settings || !settings->GetProxyEnableAuth()) {
        return false;
    }
    // The credentials go onto the request handle itself and must be there before the send below,
    // which is what uses them.
    GuardedInternetSetOption(request, plat::INTERNET_OPTION_PROXY_USERNAME,
                             Utf8ToWide(settings->GetProxyAuthUsername()), log);
    GuardedInternetSetOption(request, plat::INTERNET_OPTION_PROXY_PASSWORD,
                             Utf8ToWide(settings->GetProxyAuthPassword()), log);
    return GuardedHttpSendRequest(request, L"", body, log);
}

std::uint64_t net::QueryStatusAndLength(plat::HINTERNET request, const CUserSettings* settings, std::string_view body,
                                        CLogger* log, int* status) {
    *status = net::ReadStatusCode(request, log);
    // When nothing was resent, or the resend failed, the first status stands. A second 407 after
    // the resend is reported as it is, without another attempt.
    if (ResendWithProxyAuth(request, *status, settings, body, log)) {
        *status = net::ReadStatusCode(request, log);
    }
    // A 206 answers a range request, so its length is that of the part sent and not of the whole
    // resource.
    return *status == 200 || *status == 206 ? net::ReadContentLength(request, log) : 0;
}
