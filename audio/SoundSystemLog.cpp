#include "audio/SoundSystemLog.h"

#include <mutex>
#include <string>

#include "foundation/CLogger.h"
#include "platform/audio/SoundSystemLog.h"

void RouteSoundSystemLog() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        plat::SetSoundSystemLog([](std::wstring_view line) {
            CLogger::WithDefault([&](CLogger& logger) { LogTag(&logger, L"AUDIO", 2, L"%s", std::wstring(line)); });
        });
    });
}
