#pragma once

#include <deque>
#include <memory>

#include "foundation/CJob.h"
#include "foundation/CLock.h"
#include "platform/kernel/Types.h"

class CNetworkJob;

// A job runner: one long job on an executor that steps every job it holds every 20 ms on the executor's thread,
// drops each job once it is done, and cancels them all on request. Holding no job, it sleeps until it is handed one
// or asked to cancel or exit. Jobs' steps, cancellations and completion callbacks all run on that thread. AddJob,
// CancelAll and SetExiting may be called from any thread.
//
// Every job handed over reports exactly once: a job refused because the runner is cancelling or exiting is
// cancelled (code 36) by the loop's next pass, or at once when the loop has already ended.
class CNetworkDispatcher : public ASYNC::CJob, public std::enable_shared_from_this<CNetworkDispatcher> {
public:
    CNetworkDispatcher();
    ~CNetworkDispatcher() override;
    CNetworkDispatcher(const CNetworkDispatcher&) = delete;
    CNetworkDispatcher& operator=(const CNetworkDispatcher&) = delete;

    // The run loop; it keeps the executor busy until the runner exits.
    void Execute() override;
    // Cancels every job the runner holds and waits up to 30000 ms for the loop's pass that does it: WAIT_OBJECT_0,
    // or WAIT_TIMEOUT when no pass came. The runner accepts jobs again afterwards.
    virtual plat::DWORD CancelAll();

    // The job's first step comes in the loop's next pass. A null job is ignored.
    void AddJob(const std::shared_ptr<CNetworkJob>& job);
    // The loop cancels every job and ends; later jobs are refused.
    void SetExiting();

private:
    using Jobs = std::deque<std::shared_ptr<CNetworkJob>>;

    void RunLoop();
    // One pass; false once the runner is exiting and holds no job.
    bool RunPass(Jobs& active);
    void WaitForNextPass(bool idle);
    static void StepJobs(Jobs& active);
    static void CancelJobs(Jobs& jobs);

    THREAD_MISC::CLock m_lock;
    // Guarded by m_lock.
    Jobs m_newJobs;
    Jobs m_refused;
    bool m_exiting = false;
    bool m_cancelling = false;
    bool m_loopEnded = false;
    // Set after each pass that began while cancelling.
    plat::HANDLE m_cancelledEvent;
    // Set by AddJob, CancelAll and SetExiting to wake a runner that holds no job.
    plat::HANDLE m_wakeEvent;
};
