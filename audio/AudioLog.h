#pragma once

#include "foundation/CLogger.h"

// Writes one line to the log the controller handed over; an audio object made without one logs nothing.
template <class... Args>
void AudioLog(CLogger* log, int level, const wchar_t* format, const Args&... args) {
    if (log != nullptr) {
        Log(log, level, format, args...);
    }
}
