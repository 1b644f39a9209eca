#include "foundation/CAsyncExecutor.h"

#include <openssl/crypto.h>

#include "foundation/CLogger.h"
#include "foundation/StartThread.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageQueue.h"

namespace ASYNC {
namespace {

constexpr plat::DWORD kPassPauseMs = 50;
// A worker with nothing queued waits for a post, a stop, a message or its next timer; it still looks round once a
// minute, so that a wake-up lost to a fault costs at most that.
constexpr plat::DWORD kIdleLookMs = 60000;
constexpr plat::DWORD kStopWaitMs = 200000;

void PumpMessages() {
    plat::MSG msg;
    while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        plat::TranslateMessage(&msg);
        plat::DispatchMessage(&msg);
    }
}

// Takes the next job, unless this worker has been stopped or replaced, so that a worker left behind by a
// Stop never runs a job beside its successor.
std::shared_ptr<CJob> TakeJob(CAsyncExecutor::State& state, plat::DWORD self) {
    if (!state.hasWork) {
        return nullptr;
    }
    THREAD_MISC::CGuard guard(state.queueLock);
    if (state.threadId != self || state.queue.empty()) {
        return nullptr;
    }
    state.current = std::move(state.queue.front());
    state.queue.pop_front();
    state.hasWork = !state.queue.empty();
    return state.current;
}

void FinishJob(CAsyncExecutor::State& state, const std::shared_ptr<CJob>& job) {
    THREAD_MISC::CGuard guard(state.queueLock);
    if (state.current == job) {
        state.current.reset();
    }
}

plat::DWORD WorkerLoop(CAsyncExecutor::State& state, plat::HANDLE stopped) {
    const plat::DWORD self = plat::GetCurrentThreadId();
    // The wake event is shared with any successor, which may take a wake-up meant for this worker; the worker's own
    // stop event cannot be taken from it.
    const plat::HANDLE events[] = {state.wake, stopped};
    for (;;) {
        PumpMessages();
        if (auto job = TakeJob(state, self)) {
            job->Execute();
            FinishJob(state, job);
        }
        const plat::DWORD owner = state.threadId;
        if (state.stop || (owner != self && owner != 0)) {
            break;
        }
        if (state.hasWork) {
            plat::WaitForMultipleObjects(2, events, false, kPassPauseMs);
        } else {
            plat::MsgWaitForMultipleObjects(2, events, kIdleLookMs);
        }
    }
    return 0;
}

// What one worker holds: the shared state, and the stop event that is its alone.
struct WorkerStart {
    std::shared_ptr<CAsyncExecutor::State> state;
    std::shared_ptr<CAsyncExecutor::WorkerStop> stop;
};

plat::DWORD WorkerProc(void* argument) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
    const plat::DWORD result = start && start->state ? WorkerLoop(*start->state, start->stop->event) : 1;
    OPENSSL_thread_stop();
    return result;
}

}  // namespace

CAsyncExecutor::State::State() : wake(plat::CreateEvent(false, false)) {}

CAsyncExecutor::State::~State() {
    plat::CloseHandle(wake);
}

CAsyncExecutor::WorkerStop::WorkerStop() : event(plat::CreateEvent(true, false)) {}

CAsyncExecutor::WorkerStop::~WorkerStop() {
    plat::CloseHandle(event);
}

CAsyncExecutor::CAsyncExecutor(CLogger* logger) : m_logger(logger), m_state(std::make_shared<State>()) {}

CAsyncExecutor::~CAsyncExecutor() {
    Stop(true);
}

bool CAsyncExecutor::Start() {
    return StartWorker(true);
}

bool CAsyncExecutor::StartSta() {
    return StartWorker(false);
}

bool CAsyncExecutor::StartWorker(bool logFailure) {
    if (m_thread) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_threadLock);
    if (m_thread) {
        return false;
    }
    m_state->stop = false;
    // The worker starts suspended so that it knows its id before its first pass.
    auto argument = std::make_unique<WorkerStart>(WorkerStart{m_state, std::make_shared<WorkerStop>()});
    plat::DWORD threadId = 0;
    plat::HANDLE thread = StartThread(WorkerProc, argument.get(), plat::CREATE_SUSPENDED, &threadId);
    if (!thread) {
        if (logFailure) {
            Log(m_logger, kLogError, L"Failed to create new async thread");
        }
        return false;
    }
    m_workerStop = argument->stop;
    argument.release();
    m_state->threadId = threadId;
    m_thread = thread;
    plat::ResumeThread(thread);
    return true;
}

bool CAsyncExecutor::Post(std::shared_ptr<CJob> job) {
    THREAD_MISC::CGuard guard(m_state->queueLock);
    // A worker waiting out its pause with nothing queued starts the job at once rather than at the pause's end,
    // which on a clock that moves only when told to might never come; queued jobs still take one pass each.
    const bool wasIdle = m_state->queue.empty();
    m_state->hasWork = true;
    m_state->queue.push_back(std::move(job));
    if (wasIdle && m_thread) {
        plat::SetEvent(m_state->wake);
    }
    return true;
}

bool CAsyncExecutor::ClearQueue() {
    std::deque<std::shared_ptr<CJob>> released;
    {
        THREAD_MISC::CGuard guard(m_state->queueLock);
        released.swap(m_state->queue);
        m_state->hasWork = false;
    }
    return true;
}

bool CAsyncExecutor::Stop(bool wait) {
    if (m_thread) {
        THREAD_MISC::CGuard guard(m_threadLock);
        if (plat::HANDLE thread = m_thread.exchange(nullptr)) {
            {
                THREAD_MISC::CGuard queueGuard(m_state->queueLock);
                m_state->threadId = 0;
                m_state->stop = true;
            }
            plat::SetEvent(m_workerStop->event);
            m_workerStop.reset();
            EmptyCurrent();
            if (wait) {
                WaitOldThread(thread);
            } else {
                plat::CloseHandle(thread);
            }
        }
    }
    EmptyCurrent();
    return true;
}

void CAsyncExecutor::EmptyCurrent() {
    std::shared_ptr<CJob> released;
    THREAD_MISC::CGuard guard(m_state->queueLock);
    released.swap(m_state->current);
}

void CAsyncExecutor::WaitOldThread(plat::HANDLE thread) {
    if (!thread) {
        return;
    }
    const plat::DWORD result = plat::WaitForSingleObject(thread, kStopWaitMs);
    if (result != plat::WAIT_OBJECT_0) {
        Log(m_logger, kLogError, L"WaitOldThread has failed with: rv %X, GLE %X", result, plat::GetLastError());
        return;
    }
    plat::CloseHandle(thread);
}

bool CAsyncExecutor::IsRunning() const {
    plat::HANDLE thread = m_thread;
    return thread && !m_state->stop && plat::WaitForSingleObject(thread, 0) == plat::WAIT_TIMEOUT;
}

bool CAsyncExecutor::IsBusy() const {
    THREAD_MISC::CGuard guard(m_state->queueLock);
    return m_state->current != nullptr;
}

bool CAsyncExecutor::IsIdle() const {
    THREAD_MISC::CGuard guard(m_state->queueLock);
    return m_state->queue.empty() && !m_state->current;
}

bool CAsyncExecutor::WaitIdle(unsigned timeoutMs) const {
    unsigned remaining = timeoutMs;
    for (;;) {
        remaining = remaining > kPassPauseMs ? remaining - kPassPauseMs : 0;
        if (!IsBusy()) {
            return true;
        }
        if (remaining == 0) {
            return false;
        }
        plat::Sleep(kPassPauseMs);
    }
}

}  // namespace ASYNC

plat::DWORD JobThreadProc(void* job) {
    std::unique_ptr<ASYNC::CJob> owned(static_cast<ASYNC::CJob*>(job));
    owned->Execute();
    return 0;
}
