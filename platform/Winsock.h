#pragma once

#include "platform/Thread.h"

namespace plat {

// Winsock's error codes, with the values the callers test; the layer's socket functions report these rather than
// errno values.
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
constexpr int WSAEINVAL = 10022;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSATYPE_NOT_FOUND = 10109;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// A thread's socket error is its last error, as on the original system.
inline int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}
inline void WSASetLastError(int error) {
    SetLastError(static_cast<DWORD>(error));
}

}  // namespace plat
