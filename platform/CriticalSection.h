#pragma once

#include <mutex>

#include "platform/Types.h"

namespace plat {

// A re-entrant lock for data shared between threads of one process. The spin count of the original interface
// has no counterpart here and is accepted only for the callers' sake.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};

inline bool InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION*, DWORD) {
    return true;
}
inline void DeleteCriticalSection(CRITICAL_SECTION*) {}
inline void EnterCriticalSection(CRITICAL_SECTION* section) {
    section->mutex.lock();
}
inline void LeaveCriticalSection(CRITICAL_SECTION* section) {
    section->mutex.unlock();
}
inline bool TryEnterCriticalSection(CRITICAL_SECTION* section) {
    return section->mutex.try_lock();
}

}  // namespace plat
