/*
 * Runs each reconnect job on a thread of its own and keeps the thread's handle beside the job
 * until the thread has ended. Start hands a heap-allocated Body to RunBody, which frees it; ended
 * threads are swept at the next Start. Stop bars new threads under the lock, then cancels and
 * joins outside it.
 */
#include "app/controller/ReconnectThread.h"

#include <utility>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "session/CNetworkReconnect.h"

namespace controller {
namespace {

struct Body {
    std::function<void()> prepare;
    std::shared_ptr<CNetworkReconnect> job;
};

plat::DWORD RunBody(void* argument) {
    const std::unique_ptr<Body> body(static_cast<Body*>(argument));
    body->prepare();
    CNetworkSubscribeBase::RunToCompletion(std::move(body->job));
    return 0;
}

}  // namespace

ReconnectThread::~ReconnectThread() {
    Stop();
}

bool ReconnectThread::Start(std::function<void()> prepare, std::shared_ptr<CNetworkReconnect> job) {
    auto body = std::make_unique<Body>(Body{std::move(prepare), job});
    std::lock_guard lock(m_lock);
    ForgetEnded();
    if (m_stopped) {
        return false;
    }
    const plat::HANDLE thread = plat::CreateThread(&RunBody, body.get(), 0, nullptr);
    if (thread == nullptr) {
        return false;
    }
    // The thread's own unique_ptr owns the body now; freeing it here too would delete it twice.
    body.release();
    m_running.push_back({thread, std::move(job)});
    return true;
}

void ReconnectThread::Stop() {
    std::vector<Running> running;
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        running.swap(m_running);
    }
    for (const Running& entry : running) {
        // Every job is cancelled before the first wait, so that they wind down side by side.
        entry.job->Cancel();
    }
    for (const Running& entry : running) {
        plat::WaitForSingleObject(entry.thread, plat::INFINITE);
        plat::CloseHandle(entry.thread);
    }
}

void ReconnectThread::ForgetEnded() {
    std::erase_if(m_running, [](const Running& entry) {
        if (plat::WaitForSingleObject(entry.thread, 0) != plat::WAIT_OBJECT_0) {
            return false;
        }
        plat::CloseHandle(entry.thread);
        return true;
    });
}

}  // namespace controller
