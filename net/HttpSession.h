#pragma once

#include <cstdint>
#include <string_view>

#include "platform/inet/WinInet.h"

class CLogger;
class CUserSettings;

// What the HTTP wrapper and the file downloader share: how a session is opened from the proxy settings, and how
// a response's status and length are read, with the one resend a proxy's challenge allows. Null settings stand
// for no proxy and no proxy authentication.

// Sends the request again, with `body`, after setting the proxy credentials: only for a proxy's 407 and only
// while proxy authentication is on. A server's 401 never gets them, since they belong to the proxy. Whether the
// resend succeeded.
bool ResendWithProxyAuth(plat::HINTERNET request, int status, const CUserSettings* settings, std::string_view body,
                         CLogger* log);

namespace net {

// A session with the program's short name as the agent: through the configured proxy when the proxy is enabled
// and names a server (bypassed for hosts without a dot), otherwise with the system's proxy settings.
plat::HINTERNET OpenInternetSession(const CUserSettings* settings, CLogger* log);

// The response's status code; 0 when it cannot be read.
int ReadStatusCode(plat::HINTERNET request, CLogger* log);
// The Content-Length value; 0 when it is missing or no number.
std::uint64_t ReadContentLength(plat::HINTERNET request, CLogger* log);

// Reads the status into `status`, resending once for a proxy's challenge and reading it again; for 200 and 206
// gives the Content-Length (0 when missing), for any other status 0.
std::uint64_t QueryStatusAndLength(plat::HINTERNET request, const CUserSettings* settings, std::string_view body,
                                   CLogger* log, int* status);

}  // namespace net
