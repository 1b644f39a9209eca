#pragma once

#include "platform/kernel/CriticalSection.h"

namespace THREAD_MISC {

// A re-entrant critical section owned by one object.
class CLock {
public:
    CLock();
    ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void Enter() { plat::EnterCriticalSection(&m_section); }
    void Leave() { plat::LeaveCriticalSection(&m_section); }
    bool TryEnter() { return plat::TryEnterCriticalSection(&m_section); }

private:
    plat::CRITICAL_SECTION m_section;
};

// Holds a lock for the length of a scope.
class CGuard {
public:
    explicit CGuard(CLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CGuard() { m_lock.Leave(); }
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;

private:
    CLock& m_lock;
};

}  // namespace THREAD_MISC

// Initialises a critical section with the program's usual spin count.
plat::CRITICAL_SECTION* InitCriticalSection(plat::CRITICAL_SECTION* section);
