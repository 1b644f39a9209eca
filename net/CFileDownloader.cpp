/*
 * Opens a URL through WinINet in one of two ways and leaves the open request for QueryStatus and
 * ReadPiece. OpenRequest makes a session, then tries a direct open when no proxy is set, and
 * otherwise, or when that fails, cuts the URL up and builds connection and request itself. One
 * thread steps through these calls, while AbortTransfer may come from another. The two meet only
 * in the atomic session handle and the abort flag.
 */
#include "net/CFileDownloader.h"

#include <cwctype>

#include "foundation/CUserSettings.h"
#include "net/BrowserProxy.h"
#include "net/GuardedWinInet.h"
#include "net/HttpSession.h"

namespace {

constexpr plat::DWORD kTimeoutMs = 5000;
// Lets WinINet follow a redirect that changes between HTTP and HTTPS, in either direction.
constexpr plat::DWORD kRedirectFlags =
    plat::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | plat::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;

// A URL cut into what a connection and a request need.
struct UrlParts {
    bool secure = false;
    std::wstring host;
    plat::WORD port = plat::INTERNET_DEFAULT_HTTP_PORT;
    std::wstring object;
};

// Secure when it begins with "https:" in any case; the host part follows "://" (or is the whole text), the
// object name follows its first "/", and a ":" in the host gives the port when the number after it lies in
// 1..65535.
UrlParts SplitUrl(const std::wstring& url) {
    UrlParts parts;
    std::wstring scheme = url.substr(0, 6);
    for (auto& c : scheme) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    parts.secure = scheme == L"https:";
    parts.port = parts.secure ? plat::INTERNET_DEFAULT_HTTPS_PORT : plat::INTERNET_DEFAULT_HTTP_PORT;
    const auto separator = url.find(L"://");
    const std::wstring hostPart = separator == std::wstring::npos ? url : url.substr(separator + 3);
    const auto slash = hostPart.find(L'/');
    if (slash != std::wstring::npos) {
        parts.object = hostPart.substr(slash + 1);
    }
    // Without a slash the position is npos, so the whole text becomes the host and the object name
    // stays empty.
    parts.host = hostPart.substr(0, slash);
    if (const auto colon = parts.host.find(L':'); colon != std::wstring::npos) {
        unsigned long port = 0;
        // Stops once the number passes 65535, so a long run of digits cannot overflow. For
        // ":70000" the loop ends with 70000, the range test below refuses it and the scheme's
        // default port stays.
        for (std::size_t i = colon + 1;
             i < parts.host.size() && parts.host[i] >= L'0' && parts.host[i] <= L'9' && port <= 65535; ++i) {
            port = port * 10 + static_cast<unsigned long>(parts.host[i] - L'0');
        }
        if (port >= 1 && port <= 65535) {
            parts.port = static_cast<plat::WORD>(port);
        }
        // The host loses its port text even when the number was refused, since the connection
        // takes the port separately.
        parts.host.resize(colon);
    }
    return parts;
}

}  // namespace

CFileDownloader::CFileDownloader(std::shared_ptr<CUserSettings> settings, CLogger* log)
    : m_log(log), m_settings(settings ? std::move(settings) : net::MakeBrowserProxySettings()) {}

CFileDownloader::~CFileDownloader() {
    CloseHandles();
}

bool CFileDownloader::OpenRequest(const std::wstring& url) {
    CloseHandles();
    const plat::HINTERNET session = net::OpenInternetSession(m_settings.get(), m_log);
    if (!session) {
        return false;
    }
    m_session = session;
    // Checked after the session is stored: an abort now either is seen here or closes the session.
    if (m_aborted) {
        CloseHandles();
        return false;
    }
    // An offset of 500 gives "Range: Bytes=500-", that is, everything from byte 500 on.
    const std::wstring headers = m_resumeOffset != 0 ? L"Range: Bytes=" + std::to_wstring(m_resumeOffset) + L"-" : L"";
    // A server name left in the settings rules out the direct open even when the proxy is switched
    // off.
    if (!m_settings->GetProxyEnable() && m_settings->GetProxyServer().empty()) {
        m_request =
            GuardedInternetOpenUrl(session, url, headers, plat::INTERNET_FLAG_NO_CACHE_WRITE | kRedirectFlags, m_log);
        if (m_request) {
            return true;
        }
    }
    return OpenSplitUrl(session, url, headers);
}

std::uint64_t CFileDownloader::QueryStatus() {
    return net::QueryStatusAndLength(m_request, m_settings.get(), {}, m_log, &m_status);
}

bool CFileDownloader::ResendWithProxyAuth(int status) {
    // The leading :: reaches the free function, which this member of the same name hides.
    return ::ResendWithProxyAuth(m_request, status, m_settings.get(), {}, m_log);
}

bool CFileDownloader::ReadPiece(void* buffer, plat::DWORD size, plat::DWORD& read) {
    // Zeroed first, so that the caller finds a count of 0 when no request is open.
    read = 0;
    return m_request && GuardedInternetReadFile(m_request, buffer, size, &read, m_log);
}

void CFileDownloader::CloseHandles() {
    // Closes from the inside out: the request, then its connection, then the session both depend
    // on. Nulling each handle makes a second call harmless.
    for (plat::HINTERNET* handle : {&m_request, &m_connection}) {
        if (*handle) {
            GuardedInternetCloseHandle(*handle, m_log);
            *handle = nullptr;
        }
    }
    // The exchange gives the handle to one caller alone, so this thread and AbortTransfer cannot
    // both close it.
    if (const plat::HINTERNET session = m_session.exchange(nullptr)) {
        GuardedInternetCloseHandle(session, m_log);
    }
}

void CFileDownloader::AbortTransfer() {
    // Set before the session is taken. In the other order, OpenRequest could store a session after
    // the exchange, still find the flag clear and go on with a transfer nobody cancels. The flag
    // is not cleared again, so an aborted downloader opens no further request.
    m_aborted = true;
    // Closing the session cancels its connection and request too; the stepping thread closes those.
    if (const plat::HINTERNET session = m_session.exchange(nullptr)) {
        GuardedInternetCloseHandle(session, m_log);
    }
}

bool CFileDownloader::OpenSplitUrl(plat::HINTERNET session, const std::wstring& url, const std::wstring& headers) {
    const UrlParts parts = SplitUrl(url);
    m_connection = GuardedInternetConnect(session, parts.host, parts.port, m_log);
    if (!m_connection) {
        return false;
    }
    // Set before the request is opened on the connection, and again on the request itself before
    // it is sent.
    SetTimeouts(m_connection);
    const plat::DWORD flags = plat::INTERNET_FLAG_RELOAD | plat::INTERNET_FLAG_NO_CACHE_WRITE |
                              plat::INTERNET_FLAG_KEEP_CONNECTION | plat::INTERNET_FLAG_NO_COOKIES |
                              plat::INTERNET_FLAG_NO_AUTH | kRedirectFlags | plat::INTERNET_FLAG_NO_UI |
                              (parts.secure ? plat::INTERNET_FLAG_SECURE : 0);
    m_request = GuardedHttpOpenRequest(m_connection, L"GET", parts.object, L"", {}, flags, m_log);
    if (!m_request) {
        return false;
    }
    SetTimeouts(m_request);
    return GuardedHttpSendRequest(m_request, headers, {}, m_log);
}

void CFileDownloader::SetTimeouts(plat::HINTERNET handle) {
    for (const plat::DWORD option : {plat::INTERNET_OPTION_SEND_TIMEOUT, plat::INTERNET_OPTION_CONNECT_TIMEOUT,
                                     plat::INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        GuardedInternetSetOption(handle, option, kTimeoutMs, m_log);
    }
}
