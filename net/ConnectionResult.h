#pragma once

#include <cstdint>

// What every connection operation reports, and the failure kinds that requests log by name.
enum class ConnectionResult : std::int32_t {
    Success = 0,
    // A step-wise connect or a non-blocking send has not finished; a connect on an open socket.
    InProgress = 1,
    // No location, a name that does not resolve, or a reconnect to the current location.
    UnknownServerError = 2,
    // No socket, or a closed one; an inconsistent send state.
    NetworkError = 3,
    // The TCP connect failed.
    ConnectionError = 4,
    // A send, receive or TLS input/output error.
    ServerError = 5,
    ProxyUnavailable = 6,
    ProxyAuthError = 7,
    ConnectionAborted = 8,
    ConnectionReset = 9,
    // The peer closed the connection.
    ConnectionGracefullyClosed = 10,
    ConnectionTimedOut = 11,
    // No TLS context, a failed handshake or a refused certificate.
    TlsError = 12,
};

namespace net {

// The code's name, "Success" to "TlsError"; empty for any other value.
const wchar_t* ConnectionResultName(ConnectionResult result);

// The operation succeeded or goes on.
constexpr bool IsStarted(ConnectionResult result) {
    return result == ConnectionResult::Success || result == ConnectionResult::InProgress;
}

}  // namespace net
