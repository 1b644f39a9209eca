#include "platform/kernel/CountedThread.h"

#include <mutex>
#include <system_error>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/Kernel.h"

namespace plat::detail {
namespace {

void EndCount() {
    std::lock_guard lock(KernelMutex());
    CountEndedThread();
}

}  // namespace

CountedThread::CountedThread(std::function<void()> body) {
    {
        // Counted before it runs, so that nobody sees the layer's threads idle while this one is starting.
        std::lock_guard lock(KernelMutex());
        CountStartedThread();
    }
    try {
        m_thread = std::thread([body = std::move(body)] {
            MarkThisThreadStarted();
            body();
            EndCount();
        });
    } catch (const std::system_error&) {
        EndCount();
        throw;
    }
}

CountedThread::~CountedThread() {
    Join();
}

void CountedThread::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace plat::detail
