#pragma once

#include "foundation/ClientLog.h"

namespace net {

// A line under the tag "NETWORK", where the connections and the request engine log.
template <class... Args>
void LogNetwork(CClient* client, int level, const wchar_t* format, const Args&... args) {
    LogTagToClient(client, kLogTagNetwork, level, format, args...);
}

}  // namespace net
