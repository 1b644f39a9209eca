/*
 * Performs a blocking GET through the WinInet-style calls and keeps the status and body. Open only
 * checks and stores the URL; Send opens a session and a request, reads the body to its end and
 * closes both handles. Open must succeed before Send, and the stored URL can be sent again.
 */
#include "platform/inet/XmlHttpRequest.h"

#include <vector>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/inet/WinInet.h"

namespace plat {
namespace {

constexpr DWORD kReadSize = 65536;

// Closes the handle at the end of a scope.
struct HandleCloser {
    HINTERNET handle;
    ~HandleCloser() {
        if (handle) {
            InternetCloseHandle(handle);
        }
    }
};

}  // namespace

bool XmlHttpRequest::Open(std::string_view method, std::string_view url, bool async) {
    // Cleared first, so that after a refused Open the next Send fails instead of repeating the
    // earlier URL.
    m_url.clear();
    if (async || method != "GET") {
        return false;
    }
    m_url = std::string(url);
    return true;
}

bool XmlHttpRequest::Send() {
    m_status = 0;
    m_response.clear();
    if (m_url.empty()) {
        return false;
    }
    // Declared before the request, so it is destroyed after it: the request handle closes first,
    // then its session.
    const HandleCloser session{InternetOpen("", INTERNET_OPEN_TYPE_PRECONFIG, "", "")};
    const HandleCloser request{
        session.handle ? InternetOpenUrl(session.handle, m_url, "",
                                         INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_NO_CACHE_WRITE)
                       : nullptr};
    std::string status;
    if (!request.handle || !HttpQueryInfo(request.handle, HTTP_QUERY_STATUS_CODE, &status)) {
        return false;
    }
    std::vector<char> buffer(kReadSize);
    std::string body;
    DWORD read = 0;
    // A true result with 0 bytes ends the body. 100000 bytes therefore take at least two reads
    // with data and one more that returns 0.
    do {
        if (!InternetReadFile(request.handle, buffer.data(), kReadSize, &read)) {
            return false;
        }
        body.append(buffer.data(), read);
    } while (read > 0);
    // Stored only once the whole body is in, so a failure part way leaves status 0 and an empty
    // response.
    m_status = std::stoi(status);
    m_response = std::move(body);
    return true;
}

std::unique_ptr<XmlHttpRequest> CreateXmlHttpRequest(std::string_view progId) {
    if (!foundation::EqualsAsciiNoCase(progId, "Msxml2.XMLHTTP")) {
        return nullptr;
    }
    return std::make_unique<XmlHttpRequest>();
}

}  // namespace plat
