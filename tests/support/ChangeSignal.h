#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace test {

// Lets a test wait in real time for a condition that other threads bring about: they call Changed after each
// change. A change that comes between the test's look at the condition and its wait is not missed.
class ChangeSignal {
public:
    void Changed();
    // Waits up to `realTimeoutMs` until `done` holds; `done` runs without the signal's lock.
    bool WaitUntil(const std::function<bool()>& done, std::uint32_t realTimeoutMs = 10000) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::uint64_t m_changes = 0;
};

}  // namespace test
