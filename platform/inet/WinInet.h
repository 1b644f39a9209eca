#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/Types.h"

namespace plat {

// Stand-in for the WinINet functions the program calls, over libcurl: a session carries the agent and the proxy,
// a connection the host and port, a request the verb, object, headers and body of one HTTP or HTTPS exchange.
// Texts are UTF-8. Every call blocks its caller; a request's time-outs (connect, send, receive: the longest pause
// allowed while waiting for the network) run on the clock seam. Closing a handle, from any thread, cancels what it
// and the handles opened under it are doing: the blocked call returns false with ERROR_INTERNET_OPERATION_CANCELLED,
// and the handles below stay valid until they are closed themselves. Handles are never reused, so a stale handle
// is refused with ERROR_INVALID_HANDLE. HTTPS always checks the certificate chain and the host name; a redirect is
// followed within http or https, from http to https only with INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, and never
// from https to http. Failures set the thread's last error.

struct HINTERNET__;
using HINTERNET = HINTERNET__*;

// InternetOpen access types: the system's settings (here the environment's http_proxy, https_proxy, all_proxy and
// no_proxy), or the proxy named in the call.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr WORD INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr WORD INTERNET_DEFAULT_HTTPS_PORT = 443;

// Request flags. There is no cache, no cookie store and no user interface here, so the flags that concern them
// are accepted and have nothing to change.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_NO_AUTH = 0x00040000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;

// Options, set on any handle and inherited by the handles opened under it afterwards. Time-outs are in
// milliseconds; 0 or INFINITE waits without limit.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
// The proxy credentials; set, they answer a proxy's 407 at the next send (never sent before a proxy asks).
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;

// HttpQueryInfo levels.
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;

// HttpAddRequestHeaders modifiers: ADD appends; ADD_IF_NEW adds only a header not yet present; REPLACE replaces
// a present header (an empty value removes it) and, with ADD, adds an absent one.
constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039;
constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// A session. With INTERNET_OPEN_TYPE_PROXY, `proxy` is "host[:port]" for an HTTP proxy (port 80 when absent) or
// "socks=host[:port]" for a SOCKS5 proxy (port 1080 when absent); a `bypass` of "<local>" sends hosts without
// a dot directly.
HINTERNET InternetOpen(std::string_view agent, DWORD accessType, std::string_view proxy, std::string_view bypass);
// Opens and sends a GET for an http or https URL, as a request handle whose status, headers and body can be read.
HINTERNET InternetOpenUrl(HINTERNET session, std::string_view url, std::string_view headers, DWORD flags);
// A connection to `host` (a name or an address) and `port`; nothing goes to the network yet.
HINTERNET InternetConnect(HINTERNET session, std::string_view host, WORD port);
// A request for `object` (a path, with or without its leading "/") on the connection. `version` "HTTP/1.0" asks
// for HTTP/1.0, anything else HTTP/1.1; `acceptTypes` become the Accept header.
HINTERNET HttpOpenRequest(HINTERNET connection, std::string_view verb, std::string_view object,
                          std::string_view version, const std::vector<std::string>& acceptTypes, DWORD flags);

// `headers` holds lines "Name: value" separated by CR LF.
bool HttpAddRequestHeaders(HINTERNET request, std::string_view headers, DWORD modifiers);
// Adds `headers`, sends the request with `body` and returns once the final response's headers have arrived. A
// request may be sent again (after setting the proxy credentials, say); its earlier response is dropped.
bool HttpSendRequest(HINTERNET request, std::string_view headers, std::string_view body);
// Sends the request line and headers announcing a body of `totalLength` bytes, which InternetWriteFile then
// supplies; HttpEndRequest waits for the response's headers.
bool HttpSendRequestEx(HINTERNET request, std::uint64_t totalLength);
bool InternetWriteFile(HINTERNET request, const void* buffer, DWORD size, DWORD* written);
bool HttpEndRequest(HINTERNET request);

// Reads up to `size` bytes of the response body; 0 bytes with true at its end. A body cut short of its
// Content-Length fails with ERROR_INTERNET_CONNECTION_RESET.
bool InternetReadFile(HINTERNET request, void* buffer, DWORD size, DWORD* read);
// The status code or a header of the final response, as text; ERROR_HTTP_HEADER_NOT_FOUND when it has none.
bool HttpQueryInfo(HINTERNET request, DWORD infoLevel, std::string* value);

bool InternetSetOption(HINTERNET handle, DWORD option, DWORD value);
bool InternetSetOption(HINTERNET handle, DWORD option, std::string_view text);
// The time-out options only.
bool InternetQueryOption(HINTERNET handle, DWORD option, DWORD* value);
bool InternetCloseHandle(HINTERNET handle);

// The certificate authorities that HTTPS trusts: the PEM file `path`, or the system's store when empty. Tests
// install their own authority; later requests use it.
void SetHttpsCaFile(const std::string& path);

// Sends, for the lifetime of a scope, the connections of later requests for `host`:`port` to `toHost`:`toPort`,
// while each request keeps its URL, Host header and certificate name: tests reach a loopback server under the
// name and port a program uses.
class ScopedHttpRoutes {
public:
    ScopedHttpRoutes() = default;
    ~ScopedHttpRoutes();
    ScopedHttpRoutes(const ScopedHttpRoutes&) = delete;
    ScopedHttpRoutes& operator=(const ScopedHttpRoutes&) = delete;

    void Add(const std::string& host, WORD port, const std::string& toHost, WORD toPort);
};

}  // namespace plat
