/*
 * Counts changes under a mutex, so that a waiter can tell by the number whether anything happened
 * since it last looked.
 */
#include "tests/support/ChangeSignal.h"

#include <chrono>

namespace test {

void ChangeSignal::Changed() {
    {
        std::lock_guard lock(m_mutex);
        ++m_changes;
    }
    m_changed.notify_all();
}

bool ChangeSignal::WaitUntil(const std::function<bool()>& done, std::uint32_t realTimeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    std::unique_lock lock(m_mutex);
    while (true) {
        // Read before `done` runs unlocked: a change during that call makes the count differ, so
        // the wait below returns at once.
        const std::uint64_t seen = m_changes;
        lock.unlock();
        if (done()) {
            return true;
        }
        lock.lock();
        if (!m_changed.wait_until(lock, until, [&] { return m_changes != seen; })) {
            lock.unlock();
            return done();
        }
    }
}

}  // namespace test
