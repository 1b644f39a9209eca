#pragma once

#include <atomic>
#include <deque>
#include <memory>

#include "foundation/CJob.h"
#include "foundation/CLock.h"
#include "platform/kernel/Types.h"

class CLogger;

namespace ASYNC {

// One worker thread that runs queued jobs one at a time in posting order, at most one per 50 ms pass (a job posted
// to an empty queue starts at once), and pumps its own thread's messages between jobs. With nothing queued the worker
// sleeps until a job, a stop, a message or its next timer comes. Jobs posted while no worker runs wait for the next
// Start.
class CAsyncExecutor {
public:
    explicit CAsyncExecutor(CLogger* logger);
    virtual ~CAsyncExecutor();
    CAsyncExecutor(const CAsyncExecutor&) = delete;
    CAsyncExecutor& operator=(const CAsyncExecutor&) = delete;

    // False when a worker is already known, or when the thread cannot be created.
    bool Start();
    // The same for a single-threaded apartment; no difference here.
    bool StartSta();
    bool Post(std::shared_ptr<CJob> job);
    // Releases the queued jobs; the running one is not affected.
    bool ClearQueue();
    // Tells the worker to leave after its current pass; with `wait`, waits up to 200000 ms for it. Queued jobs
    // stay for the next Start.
    bool Stop(bool wait);

    bool IsRunning() const;
    bool IsBusy() const;
    bool IsIdle() const;
    // Waits for the running job only, not for the queue to drain.
    bool WaitIdle(unsigned timeoutMs) const;

    // What the worker shares with the executor. The worker holds it by shared pointer, so a worker that outlives
    // a Stop that gave up waiting never touches freed memory.
    struct State {
        State();
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        THREAD_MISC::CLock queueLock;
        std::deque<std::shared_ptr<CJob>> queue;
        std::shared_ptr<CJob> current;
        std::atomic<bool> stop{false};
        std::atomic<bool> hasWork{false};
        std::atomic<plat::DWORD> threadId{0};
        // Set by a post to an empty queue, so that a pausing or idle worker acts at once.
        plat::HANDLE wake;
    };
    // A manual-reset event of one worker's own, set by the Stop that ends it.
    struct WorkerStop {
        WorkerStop();
        ~WorkerStop();
        WorkerStop(const WorkerStop&) = delete;
        WorkerStop& operator=(const WorkerStop&) = delete;
        plat::HANDLE event;
    };

private:
    bool StartWorker(bool logFailure);
    void WaitOldThread(plat::HANDLE thread);
    void EmptyCurrent();

    CLogger* m_logger;
    std::shared_ptr<State> m_state;
    THREAD_MISC::CLock m_threadLock;
    std::atomic<plat::HANDLE> m_thread{nullptr};
    // The running worker's stop event; guarded by m_threadLock.
    std::shared_ptr<WorkerStop> m_workerStop;
};

}  // namespace ASYNC

// Thread procedure that runs one heap-allocated ASYNC::CJob once and then destroys it.
plat::DWORD JobThreadProc(void* job);
