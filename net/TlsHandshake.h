#pragma once

#include <cstdint>

#include "platform/net/Winsock.h"

class CNetSocket;

// A handshake that has run longer than this fails: three times the connect time-out.
constexpr std::uint64_t kTlsHandshakeLimitMs = 30000;

namespace net {

// Whether an SSL_get_error result only asks to wait until the socket can be read or written.
bool IsSslWait(int sslError);
// The direction such a result waits for.
plat::SocketWait SslWaitFor(int sslError);

}  // namespace net

// The blocking TLS handshake on a connected socket whose caller has made it non-blocking: waits at most 10 s for
// each step and fails once the handshake has run over 30000 ms from its fourth attempt on. Frees an earlier
// session first. Failures are logged; true on success.
bool TlsConnect(CNetSocket& socket);
