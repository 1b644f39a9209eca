/*
 * Shares one fetch among many callers: Request collects the callbacks and starts the fetch, and
 * OnJobDone or CancelAll completes them together.
 */
#include "contacts/CBManager.h"

#include "foundation/CLock.h"

namespace {

THREAD_MISC::CLock& ManagersLock() {
    // Made on first use, so it exists even for a manager created during static initialisation.
    static THREAD_MISC::CLock lock;
    return lock;
}

}  // namespace

CBManager::CBManager(RequestFunction request) : m_request(std::move(request)) {}

bool CBManager::Request(const std::shared_ptr<INetworkJobCB>& callback) {
    {
        THREAD_MISC::CGuard guard(ManagersLock());
        if (m_done) {
            return true;
        }
        m_waiting.insert(callback);
        if (m_running) {
            return false;
        }
        // Set under the lock, so a second caller waits instead of starting another fetch.
        m_running = true;
    }
    // Outside the lock: a request function that fails at once completes the waiters through OnJobDone.
    m_request(shared_from_this());
    return false;
}

void CBManager::CancelAll() {
    Waiters waiters;
    {
        THREAD_MISC::CGuard guard(ManagersLock());
        waiters.swap(m_waiting);
        m_done = false;
        m_running = false;
    }
    Complete(waiters, nullptr, kCancelled);
}

void CBManager::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) {
    Waiters waiters;
    {
        THREAD_MISC::CGuard guard(ManagersLock());
        m_done = true;
        m_running = false;
        // Swapped out under the lock, each waiter is completed once, and one that asks again does
        // not disturb the loop.
        waiters.swap(m_waiting);
    }
    Complete(waiters, job, code);
}

void CBManager::Complete(const Waiters& waiters, const std::shared_ptr<CNetworkJob>& job, int code) {
    for (const auto& waiter : waiters) {
        waiter->OnJobDone(job, code);
    }
}
