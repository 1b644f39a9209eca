#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/Types.h"

class CNetworkReconnect;

namespace controller {

// The short-lived threads the reconnect runs on. Each runs a preparation and then one reconnect job to its end; the
// job reports to the controller from that thread. Stop cancels the job and joins every thread, so that the controller
// is released only once none can report into it any more. Any thread may call both.
class ReconnectThread {
public:
    ReconnectThread() = default;
    ~ReconnectThread();
    ReconnectThread(const ReconnectThread&) = delete;
    ReconnectThread& operator=(const ReconnectThread&) = delete;

    // Runs `prepare`, then `job`, on a new thread; false after Stop or when no thread could be started.
    bool Start(std::function<void()> prepare, std::shared_ptr<CNetworkReconnect> job);
    // Cancels the jobs still running and waits for their threads; no thread starts after it.
    void Stop();

private:
    struct Running {
        plat::HANDLE thread;
        std::shared_ptr<CNetworkReconnect> job;
    };

    // Lets go of the threads that have ended; with the lock held.
    void ForgetEnded();

    std::mutex m_lock;
    std::vector<Running> m_running;
    bool m_stopped = false;
};

}  // namespace controller
