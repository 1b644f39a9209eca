/*
 * Runs each started routine on a detached std::thread and represents it by a kernel object that
 * becomes signalled when the routine is over. Creator and thread share that object: the thread
 * holds a reference for its whole run, while the handle table holds another for callers who wait,
 * resume or ask for the exit code. Object state is read and changed under the kernel mutex; the id
 * and last error of the calling thread are thread-local and need no lock.
 */
#include "platform/kernel/Thread.h"

#include <atomic>
#include <thread>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/ThreadEnd.h"

namespace plat {
namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
thread_local DWORD t_lastError = 0;

class ThreadObject final : public detail::KernelObject {
public:
    explicit ThreadObject(DWORD id, bool suspended) : m_id(id), m_suspendCount(suspended ? 1 : 0) {}

    bool IsSignalled() const override { return m_ended; }

    DWORD Id() const { return m_id; }
    DWORD ExitCode() const { return m_ended ? m_exitCode : STILL_ACTIVE; }
    bool Suspended() const { return m_suspendCount > 0; }
    // Returns the count before the call: a thread created suspended gives 1 and is let go, and a
    // second call gives 0 and wakes nobody.
    DWORD Resume() {
        const DWORD previous = m_suspendCount;
        if (m_suspendCount > 0 && --m_suspendCount == 0) {
            NotifyWaiters();
        }
        return previous;
    }
    void End(DWORD exitCode) {
        m_ended = true;
        m_exitCode = exitCode;
        NotifyWaiters();
    }

private:
    DWORD m_id;
    DWORD m_suspendCount;
    bool m_ended = false;
    DWORD m_exitCode = 0;
};

void RunThread(std::shared_ptr<ThreadObject> self, THREAD_START_ROUTINE routine, void* argument) {
    t_threadId = self->Id();
    detail::MarkThisThreadStarted();
    {
        std::unique_lock lock(detail::KernelMutex());
        detail::Waiter waiter;
        // Resume notifies through the object's own waiter list, so the new thread registers with
        // the object that stands for itself. If Resume came first, the loop finds the count at 0
        // and does not block.
        detail::WaiterRegistration registration(waiter, {self.get()});
        while (self->Suspended()) {
            detail::Block(lock, waiter, kNoDeadline);
        }
    }
    const DWORD exitCode = routine(argument);
    // Runs outside the kernel mutex, so a cleanup may take it, and before End, so whoever waits on
    // the handle finds the cleanups done.
    detail::RunThreadEndCleanups();
    std::lock_guard lock(detail::KernelMutex());
    self->End(exitCode);
    detail::CountEndedThread();
}

}  // namespace

HANDLE CreateThread(THREAD_START_ROUTINE routine, void* argument, DWORD creationFlags, DWORD* threadId) {
    const DWORD id = g_nextThreadId++;
    auto object = std::make_shared<ThreadObject>(id, (creationFlags & CREATE_SUSPENDED) != 0);
    {
        // Counted before it runs, so that nobody sees the layer's threads idle while this one is starting.
        std::lock_guard lock(detail::KernelMutex());
        detail::CountStartedThread();
    }
    try {
        std::thread(RunThread, object, routine, argument).detach();
    } catch (const std::system_error&) {
        // No thread came into being, so the count taken above is given back; otherwise the layer
        // would go on counting one that can never end.
        std::lock_guard lock(detail::KernelMutex());
        detail::CountEndedThread();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) {
        *threadId = id;
    }
    std::lock_guard lock(detail::KernelMutex());
    // The thread may already have finished by now. Its object is still valid, and the handle is
    // then signalled from the start.
    return detail::Handles().Add(std::move(object));
}

DWORD ResumeThread(HANDLE thread) {
    std::lock_guard lock(detail::KernelMutex());
    auto object = detail::GetObject<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return object->Resume();
}

bool GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    std::lock_guard lock(detail::KernelMutex());
    auto object = detail::GetObject<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *exitCode = object->ExitCode();
    return true;
}

DWORD GetCurrentThreadId() {
    if (t_threadId == 0) {
        // A thread not started through CreateThread gets its id on first asking, from the same
        // counter, so the two kinds do not collide.
        t_threadId = g_nextThreadId++;
    }
    return t_threadId;
}

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

}  // namespace plat
