#pragma once

#include "foundation/CLogger.h"

class CClient;

namespace foundation {

// The logger of `client`; null when there is no client.
CLogger* ClientLogger(CClient* client);

}  // namespace foundation

// `Log` and `LogTag` through the logger of a client; nothing when the client is null.
template <class... Args>
void LogToClient(CClient* client, int level, const wchar_t* format, const Args&... args) {
    Log(foundation::ClientLogger(client), level, format, args...);
}

template <class... Args>
void LogTagToClient(CClient* client, const wchar_t* tag, int level, const wchar_t* format, const Args&... args) {
    LogTag(foundation::ClientLogger(client), tag, level, format, args...);
}
