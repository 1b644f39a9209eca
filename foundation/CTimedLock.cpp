/*
 * Polls the lock in 64 passes of 256 attempts with a 10 ms pause after each pass, about 640 ms of
 * pauses, then logs and blocks in Enter; the destructor leaves only a lock that was acquired.
 */
#include "foundation/CTimedLock.h"

#include "foundation/CLogger.h"
#include "platform/kernel/Sync.h"

namespace {
constexpr int kPasses = 64;
constexpr int kAttemptsPerPass = 256;
constexpr plat::DWORD kPauseMs = 10;
}  // namespace

CTimedLock::CTimedLock(THREAD_MISC::CLock& lock, const std::atomic<bool>& abort, const std::wstring& name,
                       CLogger* logger)
    : m_lock(lock) {
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int attempt = 0; attempt < kAttemptsPerPass; ++attempt) {
            // Tried before the flag is checked, so a free lock is taken even when `abort` is
            // already set.
            if (m_lock.TryEnter()) {
                m_acquired = true;
                return;
            }
            if (abort.load()) {
                return;
            }
        }
        plat::Sleep(kPauseMs);
    }
    Log(logger, kLogError, L"Can't get lock %s for almost 1s, consider deadblock", name);
    m_lock.Enter();
    m_acquired = true;
    Log(logger, kLogError, L"Unexpectedly acquired lock %s, continue execution", name);
}

CTimedLock::~CTimedLock() {
    if (m_acquired) {
        m_lock.Leave();
        m_acquired = false;
    }
}
