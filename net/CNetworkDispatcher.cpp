#include "net/CNetworkDispatcher.h"

#include <algorithm>

#include "foundation/Clocks.h"
#include "net/CNetworkJob.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr plat::DWORD kPassPeriodMs = 20;
constexpr plat::DWORD kCancelWaitMs = 30000;

}  // namespace

CNetworkDispatcher::CNetworkDispatcher()
    : m_cancelledEvent(plat::CreateEvent(false, false)), m_wakeEvent(plat::CreateEvent(false, false)) {}

CNetworkDispatcher::~CNetworkDispatcher() {
    // Jobs that no pass has taken still report their end.
    CancelJobs(m_newJobs);
    CancelJobs(m_refused);
    plat::CloseHandle(m_cancelledEvent);
    plat::CloseHandle(m_wakeEvent);
}

void CNetworkDispatcher::Execute() {
    // Whoever made the runner may release it while the loop runs.
    const auto keepAlive = weak_from_this().lock();
    RunLoop();
}

void CNetworkDispatcher::RunLoop() {
    Jobs active;
    while (RunPass(active)) {
        WaitForNextPass(active.empty());
    }
    Jobs refused;
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_loopEnded = true;
        refused.swap(m_refused);
    }
    CancelJobs(refused);
}

// Passes stay at least a period apart; a runner with no job sleeps until it is handed one, asked to cancel or to
// exit, and then runs its pass as soon as that spacing allows.
void CNetworkDispatcher::WaitForNextPass(bool idle) {
    const std::uint64_t due = GetTickCount64Ms() + kPassPeriodMs;
    if (idle) {
        plat::WaitForSingleObject(m_wakeEvent, plat::INFINITE);
    }
    const std::uint64_t now = GetTickCount64Ms();
    if (now < due) {
        plat::Sleep(static_cast<plat::DWORD>(due - now));
    }
}

bool CNetworkDispatcher::RunPass(Jobs& active) {
    Jobs refused;
    bool cancelling = false;
    bool exiting = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        cancelling = m_cancelling;
        exiting = m_exiting;
        std::move(m_newJobs.begin(), m_newJobs.end(), std::back_inserter(active));
        m_newJobs.clear();
        refused.swap(m_refused);
    }
    CancelJobs(refused);
    if (cancelling || exiting) {
        CancelJobs(active);
    } else {
        StepJobs(active);
    }
    // Only a pass that began with the flag set has cancelled everything CancelAll asked for.
    if (cancelling) {
        plat::SetEvent(m_cancelledEvent);
    }
    return !exiting || !active.empty();
}

void CNetworkDispatcher::StepJobs(Jobs& active) {
    // A job finished or cancelled by its owner since the last pass is dropped without another step.
    std::erase_if(active, [](const std::shared_ptr<CNetworkJob>& job) {
        if (job->IsDone()) {
            return true;
        }
        job->Step();
        return job->IsDone();
    });
}

void CNetworkDispatcher::CancelJobs(Jobs& jobs) {
    while (!jobs.empty()) {
        const auto job = std::move(jobs.front());
        jobs.pop_front();
        job->Cancel();
    }
}

plat::DWORD CNetworkDispatcher::CancelAll() {
    plat::ResetEvent(m_cancelledEvent);
    {
        THREAD_MISC::CGuard guard(m_lock);
        std::move(m_newJobs.begin(), m_newJobs.end(), std::back_inserter(m_refused));
        m_newJobs.clear();
        m_cancelling = true;
    }
    plat::SetEvent(m_wakeEvent);
    const plat::DWORD result = plat::WaitForSingleObject(m_cancelledEvent, kCancelWaitMs);
    THREAD_MISC::CGuard guard(m_lock);
    m_cancelling = false;
    return result;
}

void CNetworkDispatcher::AddJob(const std::shared_ptr<CNetworkJob>& job) {
    if (!job) {
        return;
    }
    bool queued = true;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (!m_exiting && !m_cancelling) {
            m_newJobs.push_back(job);
        } else if (!m_loopEnded) {
            m_refused.push_back(job);
        } else {
            queued = false;
        }
    }
    if (!queued) {
        // No pass will come any more: the job reports its cancellation here.
        job->Cancel();
        return;
    }
    plat::SetEvent(m_wakeEvent);
}

void CNetworkDispatcher::SetExiting() {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_exiting = true;
    }
    plat::SetEvent(m_wakeEvent);
}
