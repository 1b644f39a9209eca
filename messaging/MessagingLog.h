#pragma once

#include <string>

#include "foundation/ClientLog.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/TextConvert.h"

namespace MESSAGING {

inline constexpr const wchar_t* kLogTagMessaging = L"MESSAGING";

// A line of the voice messages' tag.
template <class... Args>
void LogMessaging(CClient* client, int level, const wchar_t* format, const Args&... args) {
    LogTagToClient(client, kLogTagMessaging, level, format, args...);
}

// Narrow texts (message ids) as the wide `%s` of a log format wants them.
inline std::wstring W(const std::string& text) {
    return Utf8ToWide(text);
}

}  // namespace MESSAGING
