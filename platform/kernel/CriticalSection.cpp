#include "platform/kernel/CriticalSection.h"

#include <mutex>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

bool TakeFree(CRITICAL_SECTION* section, DWORD self) {
    DWORD free = 0;
    if (!section->owner.compare_exchange_strong(free, self)) {
        return false;
    }
    section->recursion = 1;
    return true;
}

// The contender announces itself before each attempt and the holder looks for contenders after freeing the lock
// (both sequentially consistent), so either the attempt finds the lock free or the holder wakes a contender.
void EnterContended(CRITICAL_SECTION* section, DWORD self) {
    std::unique_lock lock(detail::KernelMutex());
    detail::Waiter waiter;
    section->waiters.push_back(&waiter);
    ++section->contenders;
    while (!TakeFree(section, self)) {
        detail::Block(lock, waiter, kNoDeadline);
    }
    --section->contenders;
    std::erase(section->waiters, &waiter);
}

// Wakes one contender; should another thread take the lock first, the woken one blocks again and that thread's
// leave wakes the next.
void WakeContender(CRITICAL_SECTION* section) {
    std::lock_guard lock(detail::KernelMutex());
    if (!section->waiters.empty()) {
        detail::Wake(*section->waiters.front());
    }
}

}  // namespace

bool InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION*, DWORD) {
    return true;
}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    const DWORD self = GetCurrentThreadId();
    if (section->owner.load() == self) {
        ++section->recursion;
        return;
    }
    if (!TakeFree(section, self)) {
        EnterContended(section, self);
    }
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    if (--section->recursion > 0) {
        return;
    }
    section->owner.store(0);
    if (section->contenders.load() > 0) {
        WakeContender(section);
    }
}

bool TryEnterCriticalSection(CRITICAL_SECTION* section) {
    const DWORD self = GetCurrentThreadId();
    if (section->owner.load() == self) {
        ++section->recursion;
        return true;
    }
    return TakeFree(section, self);
}

}  // namespace plat
