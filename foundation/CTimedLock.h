#pragma once

#include <atomic>
#include <string>

#include "foundation/CLock.h"

class CLogger;

// Takes a lock for a worker that must be able to stop while another thread holds it: gives up as soon as the
// stop flag is raised, and warns of a likely deadlock when the lock stays taken for about a second.
class CTimedLock {
public:
    CTimedLock(THREAD_MISC::CLock& lock, const std::atomic<bool>& abort, const std::wstring& name, CLogger* logger);
    ~CTimedLock();
    CTimedLock(const CTimedLock&) = delete;
    CTimedLock& operator=(const CTimedLock&) = delete;

    bool IsAcquired() const { return m_acquired; }

private:
    THREAD_MISC::CLock& m_lock;
    bool m_acquired = false;
};
