#pragma once

#include <atomic>
#include <vector>

#include "platform/kernel/Types.h"

namespace plat {

namespace detail {
struct Waiter;
}

// A re-entrant lock for data shared between threads of one process. A free lock is taken without the kernel; a
// thread that finds it held blocks in the kernel, where it counts as idle until the holder hands the lock on. The
// spin count of the original interface has no counterpart here and is accepted only for the callers' sake.
struct CRITICAL_SECTION {
    // The holder's thread id, 0 when free.
    std::atomic<DWORD> owner{0};
    // The holder's alone.
    DWORD recursion = 0;
    // Threads blocked for the lock; the list is guarded by the kernel mutex.
    std::atomic<unsigned> contenders{0};
    std::vector<detail::Waiter*> waiters;
};

bool InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD spinCount);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
bool TryEnterCriticalSection(CRITICAL_SECTION* section);

}  // namespace plat
