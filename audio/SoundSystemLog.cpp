/*
 * Passes each line the sound system reports to the default logger, which is looked up per line
 * rather than captured once.
 */
#include "audio/SoundSystemLog.h"

#include <mutex>
#include <string>

#include "foundation/CLogger.h"
#include "platform/audio/SoundSystemLog.h"

void audio::RouteSoundSystemLog() {
    static std::once_flag routed;
    // Concurrent first callers wait here until the route is set.
    std::call_once(routed, [] {
        plat::SetSoundSystemLog([](std::wstring_view line) {
            CLogger::WithDefault(
                [&](CLogger& logger) { LogTag(&logger, kLogTagAudio, kLogError, L"%s", std::wstring(line)); });
        });
    });
}
