/*
 * Runs one HTTP transfer on curl's multi interface as blocking steps that answer with WinINet
 * error codes. Start configures the handle and Drive turns curl until a condition holds, the
 * transfer is aborted or a deadline passes. Meanwhile curl's callbacks fill the status, headers
 * and body buffer and take the upload's bytes. A caller uses either Send, or BeginUpload, Write
 * and EndUpload, and then Read. An error that Drive records in m_failure is lasting: each later
 * Drive returns it at once.
 */
#include "platform/inet/CurlTransfer.h"

#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/inet/WinInet.h"
#include "platform/kernel/Clock.h"

namespace plat::detail {
namespace {

// The longest real pause between two looks at the clock seam, so that a time-out on a virtual clock is noticed
// soon after the clock was advanced.
constexpr std::uint64_t kSliceMs = 50;
// Received bytes kept before curl is paused until the reader takes some.
constexpr std::size_t kMaxBuffered = 256 * 1024;
// Going past this ends the transfer with ERROR_HTTP_REDIRECT_FAILED.
constexpr long kMaxRedirects = 10;

void InitCurlOnce() {
    static std::once_flag once;
    // curl's global set-up has to happen once, before the first handle, even when several threads
    // create transfers together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "HTTP/1.1 200 OK" → 200; 0 when the line holds no status.
int ParseStatus(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    int status = 0;
    // Reads three characters at most: "404" builds up as 4, 40, 404. Anything but a digit among
    // them makes the line count as having no status.
    for (std::size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return 0;
        }
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

// Sorts OpenSSL's verification results into WinINet's groups: wrong name, wrong date, unknown
// issuer and everything else.
DWORD CertificateError(long verifyResult) {
    switch (verifyResult) {
        // curl checks the host name only after the chain passed, and leaves the result "unspecified" when the name
        // is refused.
        case X509_V_ERR_UNSPECIFIED:
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            return ERROR_INTERNET_INVALID_CA;
        default:
            return ERROR_INTERNET_SEC_CERT_ERRORS;
    }
}

}  // namespace

CurlTransfer::CurlTransfer(TransferRequest request) : m_request(std::move(request)) {
    InitCurlOnce();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
}

CurlTransfer::~CurlTransfer() {
    if (m_started) {
        // An easy handle must leave its multi handle before either is cleaned up. The lists go
        // last, as curl keeps only pointers to them.
        curl_multi_remove_handle(m_multi, m_easy);
    }
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_headerList);
    curl_slist_free_all(m_routeList);
}

DWORD CurlTransfer::Send(std::string body) {
    // curl does not copy the data of CURLOPT_POSTFIELDS, so the body stays in a member for as long
    // as the transfer may send it.
    m_postBody = std::move(body);
    ConfigureBody(m_postBody.size(), false);
    if (const DWORD error = Start(&CurlTransfer::HasHeadersOrEnded)) {
        return error;
    }
    // The transfer may also have ended before a final response came.
    return m_headersFinal ? ERROR_SUCCESS : Failure();
}

DWORD CurlTransfer::BeginUpload(std::uint64_t totalLength) {
    ConfigureBody(totalLength, true);
    // Set before Start, so that Deadline applies the send limit once the connection is up.
    m_uploading = true;
    if (const DWORD error = Start(&CurlTransfer::WantsBodyOrEnded)) {
        return error;
    }
    // A server may answer without waiting for the body; that is no error here.
    return m_ended && !m_headersFinal ? Failure() : ERROR_SUCCESS;
}

DWORD CurlTransfer::Write(const void* buffer, std::size_t size) {
    if (!m_started || !m_uploading) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    // The buffer holds the bytes of one call. If OnUploadWanted had paused for lack of data,
    // UpdatePause sets curl going again.
    m_upload.assign(static_cast<const char*>(buffer), size);
    m_uploadOffset = 0;
    UpdatePause();
    if (const DWORD error = Drive(&CurlTransfer::UploadTakenOrEnded)) {
        return error;
    }
    return m_ended && m_result != CURLE_OK ? Failure() : ERROR_SUCCESS;
}

DWORD CurlTransfer::EndUpload() {
    if (!m_started || !m_uploading) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    // Clearing m_uploading moves Deadline to the receive limit, and m_uploadEnded lets
    // OnUploadWanted report the end of the body. Both must be set before UpdatePause, which
    // resumes a paused send.
    m_uploading = false;
    m_uploadEnded = true;
    UpdatePause();
    if (const DWORD error = Drive(&CurlTransfer::HasHeadersOrEnded)) {
        return error;
    }
    return m_headersFinal ? ERROR_SUCCESS : Failure();
}

DWORD CurlTransfer::Read(void* buffer, std::size_t size, std::size_t* read) {
    *read = 0;
    if (!m_headersFinal) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    // What is already buffered is handed out without turning curl.
    if (!HasBodyOrEnded()) {
        if (const DWORD error = Drive(&CurlTransfer::HasBodyOrEnded)) {
            return error;
        }
    }
    const std::size_t available = m_body.size() - m_bodyOffset;
    // Success with zero bytes read marks the end of the body. An error that cut the body short
    // shows only here, after the bytes received before it were delivered.
    if (available == 0) {
        return m_result == CURLE_OK ? ERROR_SUCCESS : Failure();
    }
    const std::size_t count = std::min(size, available);
    std::memcpy(buffer, m_body.data() + m_bodyOffset, count);
    m_bodyOffset += count;
    // Once all is taken the buffer starts over, so that consumed bytes do not pile up.
    if (m_bodyOffset == m_body.size()) {
        m_body.clear();
        m_bodyOffset = 0;
    }
    *read = count;
    // Receiving resumes as soon as less than the limit is left: with 262144 bytes buffered, taking
    // one is enough. The flag is cleared first because UpdatePause builds its mask from it, and
    // curl may deliver the held data to OnBody within that call.
    if (m_receivePaused && available - count < kMaxBuffered) {
        m_receivePaused = false;
        UpdatePause();
    }
    return ERROR_SUCCESS;
}

bool CurlTransfer::FindHeader(std::string_view name, std::string* value) const {
    // The first header of that name wins, in the order received; `value` is left alone when there
    // is none.
    for (const auto& [headerName, headerValue] : m_headers) {
        if (foundation::EqualsAsciiNoCase(headerName, name)) {
            *value = headerValue;
            return true;
        }
    }
    return false;
}

void CurlTransfer::Abort() {
    // The flag makes Drive give up with ERROR_INTERNET_OPERATION_CANCELLED. It is set before the
    // wake-up, which only cuts short a wait in curl_multi_poll.
    m_aborted = true;
    curl_multi_wakeup(m_multi);
}

void CurlTransfer::Configure() {
    curl_easy_setopt(m_easy, CURLOPT_URL, m_request.url.c_str());
    // Keeps curl from using signals, which concern the whole process and not just this thread.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    const bool secure = foundation::StartsWithAsciiNoCase(m_request.url, "https:");
    // A redirect may not leave HTTPS, and may go from HTTP to HTTPS only when the request allows
    // it. curl ends a refused one with CURLE_UNSUPPORTED_PROTOCOL, which MapCurlError explains
    // from m_location.
    const char* redirectTo = secure ? "https" : m_request.allowHttpToHttps ? "http,https" : "http";
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, redirectTo);
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A proxy's answer to CONNECT is not the server's response.
    curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, m_request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host.
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_request.caFile.empty()) {
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, m_request.caFile.c_str());
        // Switches off the default certificate directory, so that only the given file's
        // authorities count.
        curl_easy_setopt(m_easy, CURLOPT_CAPATH, nullptr);
    }
    if (!m_request.agent.empty()) {
        curl_easy_setopt(m_easy, CURLOPT_USERAGENT, m_request.agent.c_str());
    }
    for (const auto& header : m_request.headers) {
        // Appending returns the list's head, which is a new one for the first entry.
        m_headerList = curl_slist_append(m_headerList, header.c_str());
    }
    // No "Expect: 100-continue" round trip before a large body.
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);
    for (const auto& route : m_request.routes) {
        m_routeList = curl_slist_append(m_routeList, route.c_str());
    }
    curl_easy_setopt(m_easy, CURLOPT_CONNECT_TO, m_routeList);
    ConfigureProxy();

    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::HeaderCallback);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::WriteCallback);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &CurlTransfer::PrereqCallback);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
}

void CurlTransfer::ConfigureProxy() {
    const ProxySetting& proxy = m_request.proxy;
    if (proxy.kind == ProxyKind::System) {
        return;  // curl reads the environment's proxy variables itself
    }
    if (proxy.bypassLocal && m_request.host.find('.') == std::string::npos) {
        // An empty proxy string also overrules the environment's proxy variables; leaving the
        // option unset would not.
        curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
        return;
    }
    const bool socks = proxy.kind == ProxyKind::Socks5;
    // With "socks5h" the proxy resolves the host name, not this machine.
    const std::string address = (socks ? "socks5h://" : "http://") + proxy.address;
    curl_easy_setopt(m_easy, CURLOPT_PROXY, address.c_str());
    // Applies only when the address names no port.
    curl_easy_setopt(m_easy, CURLOPT_PROXYPORT, socks ? 1080L : 80L);
    // The named proxy is used for every host; the environment's no_proxy has no say.
    curl_easy_setopt(m_easy, CURLOPT_NOPROXY, "");
    if (m_request.proxyCredentials) {
        curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, m_request.proxyUser.c_str());
        curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, m_request.proxyPassword.c_str());
        // With several schemes allowed curl first asks without credentials and answers the proxy's challenge.
        curl_easy_setopt(m_easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
}

void CurlTransfer::ConfigureBody(std::uint64_t length, bool streamed) {
    const bool isGet = m_request.verb == "GET";
    // Only a GET without a body is sent as curl's own GET. Other requests are set up as a POST,
    // and any verb but POST then replaces the method's name: a PUT of 10 bytes is a POST of length
    // 10 that says PUT.
    if (isGet && !streamed && length == 0) {
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
    // The length is announced before the body, so the Write calls must add up to exactly the total
    // given to BeginUpload.
    curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
    if (streamed) {
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &CurlTransfer::ReadCallback);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
    } else {
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_postBody.data());
    }
    if (m_request.verb != "POST") {
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, m_request.verb.c_str());
    }
}

DWORD CurlTransfer::Start(Condition satisfied) {
    // One object carries one transfer; a second start is refused.
    if (m_started) {
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    }
    Configure();
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) {
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
    // From here the destructor has to take the handle off the multi handle.
    m_started = true;
    return Drive(satisfied);
}

DWORD CurlTransfer::Drive(Condition satisfied) {
    // Each step gets its full time limit; the time the caller spent between two steps does not
    // count.
    Touch();
    for (;;) {
        if (m_failure != ERROR_SUCCESS) {
            return m_failure;
        }
        if (m_aborted) {
            m_failure = ERROR_INTERNET_OPERATION_CANCELLED;
            return m_failure;
        }
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            m_failure = ERROR_INTERNET_INTERNAL_ERROR;
            return m_failure;
        }
        // Comes before the condition, which has to see an end or a final response found in this
        // turn.
        CollectEnd();
        if ((this->*satisfied)()) {
            return ERROR_SUCCESS;
        }
        const std::uint64_t now = GetClock().TickMs();
        const std::uint64_t deadline = Deadline();
        if (now >= deadline) {
            m_failure = ERROR_INTERNET_TIMEOUT;
            return m_failure;
        }
        // It stays -1 when curl has no timer of its own running.
        long curlWaitMs = -1;
        curl_multi_timeout(m_multi, &curlWaitMs);
        // The shortest limit wins: with 20 ms to the deadline and curl asking for 5, the wait is 5
        // ms; with neither near, it is one slice of 50.
        std::uint64_t waitMs = std::min(kSliceMs, deadline - now);
        if (curlWaitMs >= 0) {
            waitMs = std::min(waitMs, static_cast<std::uint64_t>(curlWaitMs));
        }
        // Returns early on socket activity or when Abort wakes it.
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
    }
}

void CurlTransfer::CollectEnd() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            m_ended = true;
            m_result = message->data.result;
        }
    }
    // Once the response is final, the end of the transfer changes nothing about it.
    if (!m_ended || m_headersFinal) {
        return;
    }
    long connectCode = 0;
    curl_easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (m_result != CURLE_OK && connectCode != 0 && (connectCode < 200 || connectCode >= 300)) {
        // A proxy refused the tunnel: its answer (407 asking for credentials, say) is the response.
        m_status = static_cast<int>(connectCode);
        // CONNECT headers are suppressed, so whatever is stored here does not belong to the
        // proxy's answer. With the result set to CURLE_OK below, Read reports an empty body and no
        // error.
        m_headers.clear();
        m_headersFinal = true;
        m_result = CURLE_OK;
    } else if (m_result == CURLE_OK && m_status != 0) {
        // curl went no further than the last response after all.
        m_headersFinal = true;
    }
}

std::uint64_t CurlTransfer::Deadline() const {
    const TransferTimeouts& timeouts = m_request.timeouts;
    // One limit per phase: connecting, sending, receiving. Since Touch moves the starting point,
    // it bounds the silence and not the whole transfer: with a receive limit of 30000 and the last
    // byte at tick 100000, the deadline is 130000.
    const DWORD limit = !m_connected ? timeouts.connectMs : m_uploading ? timeouts.sendMs : timeouts.receiveMs;
    if (limit == 0 || limit == INFINITE) {
        return kNoDeadline;
    }
    return m_lastActivity + limit;
}

DWORD CurlTransfer::Failure() const {
    // A time-out or an abort is known to Drive alone; curl's result does not show it, so m_failure
    // goes first.
    return m_failure != ERROR_SUCCESS ? m_failure : MapCurlError();
}

DWORD CurlTransfer::MapCurlError() const {
    switch (m_result) {
        case CURLE_OK:  // ended without a response
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
            return ERROR_HTTP_INVALID_SERVER_RESPONSE;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The target of the last redirect tells which crossing was refused. Without one, the
            // request's own URL had a scheme that is not allowed.
            if (foundation::StartsWithAsciiNoCase(m_location, "http:")) {
                return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
            }
            if (foundation::StartsWithAsciiNoCase(m_location, "https:")) {
                return ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR;
            }
            return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        case CURLE_URL_MALFORMAT:
            return ERROR_INTERNET_INVALID_URL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_TOO_MANY_REDIRECTS:
            return ERROR_HTTP_REDIRECT_FAILED;
        case CURLE_PEER_FAILED_VERIFICATION: {
            long verifyResult = X509_V_OK;
            // curl has one code for all refused certificates; OpenSSL's result gives the reason.
            curl_easy_getinfo(m_easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            return CertificateError(verifyResult);
        }
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        case CURLE_SEND_ERROR:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            return ERROR_INTERNET_CONNECTION_RESET;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

void CurlTransfer::Touch() {
    m_lastActivity = GetClock().TickMs();
}

void CurlTransfer::UpdatePause() {
    // Resuming with neither new bytes nor an end would only make OnUploadWanted pause again.
    if (m_sendPaused && (m_uploadOffset < m_upload.size() || m_uploadEnded)) {
        m_sendPaused = false;
    }
    // curl_easy_pause sets both directions at once, so the mask must repeat the pause that is to
    // stay.
    const int mask = (m_receivePaused ? CURLPAUSE_RECV : 0) | (m_sendPaused ? CURLPAUSE_SEND : 0);
    curl_easy_pause(m_easy, mask);
}

void CurlTransfer::OnHeaderLine(std::string_view line) {
    Touch();
    const std::string_view text = foundation::TrimAsciiBlanks(line);
    // A status line opens a new response, after a redirect or an interim answer for instance.
    // Dropping the earlier headers keeps FindHeader to the latest response.
    if (foundation::StartsWithAsciiNoCase(text, "HTTP/")) {
        m_status = ParseStatus(text);
        m_headers.clear();
        m_headersFinal = false;
        m_location.clear();
        return;
    }
    if (text.empty()) {
        OnHeadersEnd();
        return;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    std::string name(foundation::TrimAsciiBlanks(text.substr(0, colon)));
    std::string value(foundation::TrimAsciiBlanks(text.substr(colon + 1)));
    if (foundation::EqualsAsciiNoCase(name, "Location")) {
        // Kept apart because OnHeadersEnd and MapCurlError need it; copied before the value is
        // moved into the list.
        m_location = value;
    }
    m_headers.emplace_back(std::move(name), std::move(value));
}

void CurlTransfer::OnHeadersEnd() {
    const bool interim = m_status < 200;
    // A 302 with a Location is passed over, while a 304 without one is final.
    const bool followed = m_status >= 300 && m_status < 400 && !m_location.empty();
    // With credentials curl answers the proxy's first challenge itself.
    const bool answered = m_status == 407 && m_request.proxyCredentials && m_proxyChallenges++ == 0;
    // The challenge counter rises only for a 407 with credentials at hand: the first is passed
    // over, a second means they were refused and is final. If curl stops at a response passed over
    // here, CollectEnd makes it final.
    if (!interim && !followed && !answered) {
        m_headersFinal = true;
    }
}

std::size_t CurlTransfer::OnBody(const char* data, std::size_t size) {
    Touch();
    if (!m_headersFinal) {
        // Reporting fewer bytes than were given would make curl abort the transfer.
        return size;  // the body of a response curl goes past
    }
    // Tested before appending, so the buffer may exceed the limit by one delivery. curl keeps the
    // refused bytes and offers them again after the pause.
    if (m_body.size() - m_bodyOffset >= kMaxBuffered) {
        m_receivePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    m_body.append(data, size);
    return size;
}

std::size_t CurlTransfer::OnUploadWanted(char* buffer, std::size_t size) {
    // Shows that curl has got as far as the body, even when there are no bytes to give yet.
    m_bodyWanted = true;
    const std::size_t available = m_upload.size() - m_uploadOffset;
    if (available > 0) {
        const std::size_t count = std::min(size, available);
        std::memcpy(buffer, m_upload.data() + m_uploadOffset, count);
        m_uploadOffset += count;
        Touch();
        return count;
    }
    if (m_uploadEnded) {
        // Zero tells curl that the body is complete, so a mere lack of data has to pause instead.
        return 0;
    }
    m_sendPaused = true;
    return CURL_READFUNC_PAUSE;
}

std::size_t CurlTransfer::HeaderCallback(char* data, std::size_t size, std::size_t count, void* self) {
    // curl's data has no terminating zero, so the length comes from the two counts.
    static_cast<CurlTransfer*>(self)->OnHeaderLine(std::string_view(data, size * count));
    return size * count;
}

std::size_t CurlTransfer::WriteCallback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<CurlTransfer*>(self)->OnBody(data, size * count);
}

std::size_t CurlTransfer::ReadCallback(char* buffer, std::size_t size, std::size_t count, void* self) {
    return static_cast<CurlTransfer*>(self)->OnUploadWanted(buffer, size * count);
}

// curl calls this when the connection is ready and the request is about to go out. From then on
// Deadline uses the send or receive limit, counted from this moment.
int CurlTransfer::PrereqCallback(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_connected = true;
    transfer->Touch();
    return CURL_PREREQFUNC_OK;
}

}  // namespace plat::detail
