/*
 * Sends one GET or form POST at a time to a fixed host and collects the answer as text. The
 * WinINet session is opened once and kept for the object's life, while each call opens its own
 * connection and request and closes them before it returns. The body of a POST stays in a member
 * during the call, where the status query and the proxy resend find it. Nothing here locks, so
 * calls on one object must not overlap.
 */
#include "net/CHttpWrapper.h"

#include <algorithm>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/GuardedWinInet.h"
#include "net/HttpSession.h"

namespace {

// The body read when the response announces no length.
constexpr std::uint64_t kDefaultReadLimit = 131072;
constexpr plat::DWORD kReadSize = 4096;
// Adds the header when it is missing and replaces it when it is there.
constexpr plat::DWORD kReplace = plat::HTTP_ADDREQ_FLAG_ADD | plat::HTTP_ADDREQ_FLAG_REPLACE;

}  // namespace

CHttpWrapper::CHttpWrapper(CClient* client, const std::wstring& host, bool secure)
    : m_client(client),
      m_log(client ? client->GetLog() : nullptr),
      m_settings(client ? client->GetSettings() : nullptr),
      m_host(host),
      m_secure(secure) {
    // When this fails the handle stays null, and every later Request gives false.
    m_session = net::OpenInternetSession(m_settings.get(), m_log);
}

CHttpWrapper::~CHttpWrapper() {
    // The request and connection go before the session they were opened from.
    CloseRequest();
    if (m_session) {
        GuardedInternetCloseHandle(m_session, m_log);
    }
}

void CHttpWrapper::SetUserAgent(const std::string& agent) {
    // The line break belongs to the stored text, which PostForm adds to the request as it is; Get
    // does not use it.
    m_extraHeader = L"User-Agent: " + Utf8ToWide(agent) + L"\r\n";
}

bool CHttpWrapper::Request(const std::wstring& path, bool isGet) {
    CloseRequest();
    if (!m_session) {
        return false;
    }
    const plat::WORD port = m_secure ? plat::INTERNET_DEFAULT_HTTPS_PORT : plat::INTERNET_DEFAULT_HTTP_PORT;
    m_connection = GuardedInternetConnect(m_session, m_host, port, m_log);
    if (!m_connection) {
        return false;
    }
    const plat::DWORD flags = plat::INTERNET_FLAG_NO_CACHE_WRITE | (m_secure ? plat::INTERNET_FLAG_SECURE : 0);
    m_request = GuardedHttpOpenRequest(m_connection, isGet ? L"GET" : L"POST", path, L"", {}, flags, m_log);
    return m_request != nullptr;
}

bool CHttpWrapper::Get(const std::wstring& path, int& status, std::string& text) {
    // A GET has no body, so a resend for proxy authentication must not find an earlier one.
    m_body.clear();
    const bool sent = Request(path, true) && GuardedHttpSendRequest(m_request, L"", {}, m_log);
    // When sending failed this is skipped, and the caller's status and text stay as they were.
    const bool read = sent && ReadStatusAndBody(status, text);
    CloseRequest();
    return read;
}

bool CHttpWrapper::PostForm(const std::wstring& path, const std::string& body, int& status, std::string& text) {
    CloseRequest();
    // Kept until the answer is read, because QueryStatus passes it on for a request that has to be
    // sent again.
    m_body = body;
    bool sent = Request(path, false);
    if (sent) {
        GuardedHttpAddRequestHeaders(m_request, L"Accept: */*\r\n", kReplace, m_log);
        if (!m_extraHeader.empty()) {
            GuardedHttpAddRequestHeaders(m_request, m_extraHeader, kReplace, m_log);
        }
        GuardedHttpAddRequestHeaders(m_request, L"Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n",
                                     plat::HTTP_ADDREQ_FLAG_ADD_IF_NEW, m_log);
        GuardedHttpAddRequestHeaders(m_request, L"Content-Length: " + std::to_wstring(body.size()) + L"\r\n",
                                     plat::HTTP_ADDREQ_FLAG_ADD_IF_NEW, m_log);
        sent = GuardedHttpSendRequest(m_request, L"", body, m_log);
    }
    const bool read = sent && ReadStatusAndBody(status, text);
    CloseRequest();
    m_body.clear();
    return read;
}

std::uint64_t CHttpWrapper::QueryStatus(int& status) {
    return net::QueryStatusAndLength(m_request, m_settings.get(), m_body, m_log, &status);
}

bool CHttpWrapper::ResendWithAuth(int status) {
    return ResendWithProxyAuth(m_request, status, m_settings.get(), m_body, m_log);
}

bool CHttpWrapper::ReadResponse(std::string& text, std::uint64_t limit) {
    char buffer[kReadSize];
    for (std::uint64_t total = 0; total < limit;) {
        // The last piece is cut to the limit: with 5000 bytes allowed, a full first read of 4096
        // leaves 904 to ask for.
        const auto wanted = static_cast<plat::DWORD>(std::min<std::uint64_t>(kReadSize, limit - total));
        plat::DWORD read = 0;
        if (!GuardedInternetReadFile(m_request, buffer, wanted, &read, m_log)) {
            return false;
        }
        // The body ended before the limit, which counts as success.
        if (read == 0) {
            break;
        }
        // Appended to what the caller's text already holds; when a later read fails, the pieces
        // read so far remain in it.
        text.append(buffer, read);
        total += read;
    }
    return true;
}

void CHttpWrapper::CloseRequest() {
    if (m_request) {
        GuardedInternetCloseHandle(m_request, m_log);
        m_request = nullptr;
    }
    if (m_connection) {
        GuardedInternetCloseHandle(m_connection, m_log);
        m_connection = nullptr;
    }
}

bool CHttpWrapper::ReadStatusAndBody(int& status, std::string& text) {
    const std::uint64_t length = QueryStatus(status);
    // A length of 0 selects the default limit. A longer body is then cut at 131072 bytes and the
    // call still gives true.
    return ReadResponse(text, length != 0 ? length : kDefaultReadLimit);
}
