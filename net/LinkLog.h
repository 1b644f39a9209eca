#pragma once

#include "foundation/ClientLog.h"

namespace net {

// Every line of the supernode link goes under the tag "CONNECTION".
template <class... Args>
void LogLink(CClient* client, int level, const wchar_t* format, const Args&... args) {
    LogTagToClient(client, kLogTagConnection, level, format, args...);
}

}  // namespace net
