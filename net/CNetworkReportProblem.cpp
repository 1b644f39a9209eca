/*
 * Sends a problem report as a small state machine driven by Step. The first step builds the body
 * and checks the address; after that a step either waits out the retry pause, opens an attempt, or
 * sends one piece of the body. OpenAttempt leaves three WinINet handles for SendPiece to use, and
 * FailAttempt closes them and rewinds to the start of the body, so each attempt begins without
 * handles and at byte 0. The body itself is kept unchanged between attempts.
 */
#include "net/CNetworkReportProblem.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/PathText.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "net/GuardedWinInet.h"
#include "net/ReportBody.h"
#include "platform/system/Files.h"
#include "platform/system/SpecialFolders.h"

namespace {

constexpr std::size_t kPieceSize = 1024;
constexpr std::uint64_t kRetryPauseMs = 5000;
constexpr int kMaxAttempts = 7;
constexpr int kFailed = 1;
constexpr std::size_t kMaxFileBytes = 8388608;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Adds the header when it is absent and replaces it when it is present.
constexpr plat::DWORD kAddAlways = plat::HTTP_ADDREQ_FLAG_ADD | plat::HTTP_ADDREQ_FLAG_REPLACE;

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Only leading digits count: "8443x" gives 8443, while an empty text or "x" gives the scheme's
// default.
std::uint16_t ParsePort(std::wstring_view digits, bool secure) {
    unsigned long port = 0;
    for (const wchar_t c : digits) {
        // Stopping once the value has passed 65535 keeps it from overflowing: "99999999" stops at
        // 99999, which the check below turns into the default.
        if (c < L'0' || c > L'9' || port > 65535) {
            break;
        }
        port = port * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (port == 0 || port > 65535) {
        return secure ? plat::INTERNET_DEFAULT_HTTPS_PORT : plat::INTERNET_DEFAULT_HTTP_PORT;
    }
    return static_cast<std::uint16_t>(port);
}

// At most kMaxFileBytes of the file, without its first three bytes when they are a UTF-8 byte-order mark; empty
// when it cannot be read. Only a regular file of this user is read, never through a link: the path comes back from
// the failed-report notice, and a report uploads what it reads.
std::string ReadReportFile(const std::wstring& path) {
    const plat::UniqueFd file = plat::OpenUsersFile(foundation::PathFromText(path), false);
    if (!file.IsValid()) {
        return {};
    }
    std::string bytes;
    // Past the limit it keeps what fitted.
    plat::ReadWholeFile(file.Get(), bytes, kMaxFileBytes);
    // SaveCopy puts this mark in front of its text, so a saved copy read back yields the text
    // without it.
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.erase(0, kByteOrderMark.size());
    }
    return bytes;
}

}  // namespace

// Shared by the two public constructors. Without a client the link is empty, which parses as not
// https, so the first step finishes the job with 1.
CNetworkReportProblem::CNetworkReportProblem(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)), m_client(client) {
    m_url = client ? client->GetReportLink() : std::wstring();
    m_address = ParseUrl(m_url);
}

CNetworkReportProblem::CNetworkReportProblem(CClient* client, const std::wstring& reportFile,
                                             std::unique_ptr<IConsequence> callback)
    : CNetworkReportProblem(client, std::move(callback)) {
    m_reportFile = reportFile;
}

CNetworkReportProblem::CNetworkReportProblem(CClient* client, const std::string& description,
                                             const std::string& systemInformation, const std::string& log,
                                             std::unique_ptr<IConsequence> callback)
    : CNetworkReportProblem(client, std::move(callback)) {
    m_description = description;
    m_systemInformation = systemInformation;
    m_log = log;
}

// A job cancelled or dropped in the middle of an attempt still holds its handles, since Cancel
// does not close them.
CNetworkReportProblem::~CNetworkReportProblem() {
    CloseHandles();
}

CNetworkReportProblem::ReportAddress CNetworkReportProblem::ParseUrl(const std::wstring& url) {
    ReportAddress address;
    constexpr std::wstring_view kSchemeEnd = L"://";
    address.secure = Lower(url.substr(0, 8)) == L"https://";
    const std::size_t schemeEnd = url.find(kSchemeEnd);
    const std::wstring_view rest =
        schemeEnd == std::wstring::npos ? std::wstring_view(url) : std::wstring_view(url).substr(schemeEnd + 3);
    const std::size_t slash = rest.find(L'/');
    if (slash != std::wstring_view::npos) {
        address.path = rest.substr(slash);
    }
    // When there is no slash, and below when there is no colon, the position is npos and substr
    // takes everything.
    const std::wstring_view hostAndPort = rest.substr(0, slash);
    const std::size_t colon = hostAndPort.rfind(L':');
    address.host = hostAndPort.substr(0, colon);
    address.port = ParsePort(colon == std::wstring_view::npos ? std::wstring_view() : hostAndPort.substr(colon + 1),
                             address.secure);
    return address;
}

void CNetworkReportProblem::Step() {
    // Cancel may have ended the job since the last step; nothing may be opened or sent after that.
    if (IsDone()) {
        return;
    }
    if (m_body.empty()) {
        // Comes before the address check because building the body also saves the copy, which a
        // refused report is to leave behind too.
        BuildBody();
        if (!m_address.secure) {
            LogToClient(m_client, kLogError, L"The problem report was not sent: its address %s is not https", m_url);
            Finish(kFailed);
            return;
        }
    }
    if (m_sending) {
        SendPiece();
        return;
    }
    // The time is unset until an attempt fails, so the first attempt starts without a pause.
    if (m_retryTime && GetTickCount64Ms() - *m_retryTime < kRetryPauseMs) {
        return;
    }
    // Opening takes a step of its own; the first piece goes out in the next one.
    if (OpenAttempt()) {
        m_sending = true;
    } else {
        FailAttempt();
    }
}

void CNetworkReportProblem::BuildBody() {
    // Taken before SaveCopy, which sets the report file: after that, DataText would read the copy
    // instead of joining the texts.
    const std::string data = DataText();
    std::map<std::wstring, std::string> fields;
    fields[L"data"] = data;
    const std::string userName = m_client ? m_client->GetUsername() : std::string();
    fields[L"username"] = userName.empty() ? "<anonimous>" : userName;
    fields[L"version"] = WideToUtf8(GetModuleVersionString(false));
    if (const std::string network = m_client ? m_client->GetNetworkName() : std::string(); !network.empty()) {
        fields[L"network"] = network;
    }
    if (m_reportFile.empty()) {
        SaveCopy(data);
    }
    m_body = net::BuildReportBody(fields);
}

std::string CNetworkReportProblem::DataText() const {
    if (!m_reportFile.empty()) {
        return ReadReportFile(m_reportFile);
    }
    // The second separator starts on a line of its own only if the system information ends with a
    // line break.
    return m_description + "\r\n" + "\r\n" + "---\r\n" + m_systemInformation + "---\r\n" + m_log;
}

// The copy is a private file written whole or not at all; a failure to write it is not reported.
void CNetworkReportProblem::SaveCopy(const std::string& data) {
    std::filesystem::path folder;
    if (!plat::GetSpecialFolderPath(plat::SpecialFolder::Documents, &folder, true)) {
        return;
    }
    const std::filesystem::path copy = folder / foundation::PathFromText(Lower(GetAppShortName()) + L"_report.txt");
    if (plat::WriteFileAtomically(copy, std::string(kByteOrderMark) + data)) {
        // Set only after a successful write, so that a failed one leaves the path empty.
        m_reportFile = foundation::PathToText(copy);
    }
}

// Must start with all three handles null. Each is opened from the one before, so a failure leaves
// the later ones null and the single check of the request covers them all. On false, FailAttempt
// closes whatever was opened.
bool CNetworkReportProblem::OpenAttempt() {
    CLogger* log = foundation::ClientLogger(m_client);
    const auto servers = m_client ? m_client->GetServers() : nullptr;
    const std::wstring agent = servers ? servers->GetShortName() : std::wstring(GetAppShortName());
    m_session = GuardedInternetOpen(agent, plat::INTERNET_OPEN_TYPE_PRECONFIG, L"", L"", log);
    if (m_session) {
        m_connection = GuardedInternetConnect(m_session, m_address.host, m_address.port, log);
    }
    if (m_connection) {
        // TLS is requested unconditionally, because Step has already finished the job for any
        // other scheme.
        m_request = GuardedHttpOpenRequest(m_connection, L"POST", m_address.path, L"HTTP/1.0", {L"*/*"},
                                           plat::INTERNET_FLAG_NO_CACHE_WRITE | plat::INTERNET_FLAG_SECURE, log);
    }
    if (!m_request) {
        return false;
    }
    GuardedHttpAddRequestHeaders(m_request, L"Accept: */*\r\n", kAddAlways, log);
    GuardedHttpAddRequestHeaders(
        m_request, L"Content-Type: multipart/form-data; boundary=" + Utf8ToWide(net::kReportBoundary) + L"\r\n",
        plat::HTTP_ADDREQ_FLAG_ADD_IF_NEW, log);
    GuardedHttpAddRequestHeaders(m_request, L"Content-Length: " + std::to_wstring(m_body.size()) + L"\r\n",
                                 plat::HTTP_ADDREQ_FLAG_ADD_IF_NEW, log);
    // The full size is announced here, while the bytes follow later through SendPiece.
    return GuardedHttpSendRequestEx(m_request, m_body.size(), log);
}

void CNetworkReportProblem::SendPiece() {
    CLogger* log = foundation::ClientLogger(m_client);
    // The last piece is whatever remains: a body of 2500 bytes goes out as 1024, 1024 and 452.
    const std::size_t size = std::min(kPieceSize, m_body.size() - m_bytesSent);
    plat::DWORD written = 0;
    // A write that succeeds with 0 bytes counts as a failure too; otherwise the job could repeat
    // the same piece at every step without end.
    if (!GuardedInternetWriteFile(m_request, m_body.data() + m_bytesSent, static_cast<plat::DWORD>(size), &written,
                                  log) ||
        written == 0) {
        FailAttempt();
        return;
    }
    // Advances by what was really written, so after a short write the next step continues at the
    // right byte.
    m_bytesSent += written;
    if (m_bytesSent == m_body.size()) {
        GuardedHttpEndRequest(m_request, log);
        CloseHandles();
        FinishOk();
    }
}

void CNetworkReportProblem::FailAttempt() {
    CloseHandles();
    m_retryTime = GetTickCount64Ms();
    m_sending = false;
    m_bytesSent = 0;
    // Seven attempts have six pauses between them, so the job gives up no sooner than 30 seconds
    // after the first failure.
    if (++m_attempts >= kMaxAttempts) {
        Finish(kFailed);
    }
}

void CNetworkReportProblem::CloseHandles() {
    CLogger* log = foundation::ClientLogger(m_client);
    // Goes from child to parent: the request, its connection, then the session. Nulling each
    // handle lets the destructor call this again after an attempt has already been closed.
    for (plat::HINTERNET* handle : {&m_request, &m_connection, &m_session}) {
        if (*handle) {
            GuardedInternetCloseHandle(*handle, log);
            *handle = nullptr;
        }
    }
}
