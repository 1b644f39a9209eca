#pragma once

#include <functional>
#include <thread>

namespace plat::detail {

// A thread of the layer's own whose waits all go through the kernel, such as a wave device's: counted among the
// threads the layer started from its creation to its end, so that a test on virtual time knows when it is idle.
// Threads that block outside the kernel (in poll, accept or waitpid) are plain threads instead: they would never
// count as idle.
class CountedThread {
public:
    explicit CountedThread(std::function<void()> body);
    // Joins the thread when Join has not.
    ~CountedThread();
    CountedThread(const CountedThread&) = delete;
    CountedThread& operator=(const CountedThread&) = delete;

    void Join();

private:
    std::thread m_thread;
};

}  // namespace plat::detail
