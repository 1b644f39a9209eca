/*
 * Keeps a tick and a wall time that move only when told to, and wakes threads whose deadlines the
 * tick reaches. WaitUntil registers a timed waiter in the sleeper list, Advance moves time and
 * releases those that are due, and WaitForSleepers lets a controlling thread wait until enough
 * threads are asleep. The list is guarded by the kernel mutex, so the lock given to WaitUntil must
 * hold that mutex.
 */
#include "platform/VirtualClock.h"

#include <chrono>

#include "platform/detail/Kernel.h"

namespace plat {

VirtualClock::VirtualClock(std::uint64_t startTick, std::int64_t startUnixMs)
    : m_tick(startTick), m_unixMs(startUnixMs) {}

void VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadline) {
    // A wait without a deadline is not listed: no advance can end it and WaitForSleepers does not
    // count it.
    if (deadline == kNoDeadline) {
        cv.wait(lock);
        return;
    }
    if (m_tick.load() >= deadline) {
        return;
    }
    m_sleepers.push_back({&cv, deadline});
    // The lock is still held here, so a thread in WaitForSleepers sees the new entry only once the
    // wait below has released it.
    m_sleepersChanged.notify_all();
    cv.wait(lock);
    // Advance removes the sleepers it wakes; any other wake-up removes itself here.
    std::erase_if(m_sleepers, [&](const Sleeper& sleeper) { return sleeper.cv == &cv; });
}

void VirtualClock::Advance(std::uint64_t ms) {
    std::lock_guard lock(detail::KernelMutex());
    m_tick += ms;
    m_unixMs += static_cast<std::int64_t>(ms);
    // Woken sleepers leave the list at once, so that a following WaitForSleepers counts only threads that have
    // reached their next wait.
    std::erase_if(m_sleepers, [&](const Sleeper& sleeper) {
        // A deadline equal to the new tick is due: advancing from 1000 by 50 wakes 1050 and leaves
        // 1051 asleep.
        if (sleeper.deadline > m_tick) {
            return false;
        }
        sleeper.cv->notify_one();
        return true;
    });
}

void VirtualClock::WakeAll() {
    std::lock_guard lock(detail::KernelMutex());
    for (const auto& sleeper : m_sleepers) {
        sleeper.cv->notify_one();
    }
    m_sleepers.clear();
}

// Moves the wall time alone; the tick stays, so no sleeper wakes.
void VirtualClock::SetUnixMs(std::int64_t unixMs) {
    m_unixMs = unixMs;
}

std::size_t VirtualClock::Sleepers() const {
    std::lock_guard lock(detail::KernelMutex());
    return m_sleepers.size();
}

bool VirtualClock::WaitForSleepers(std::size_t count, std::uint32_t realTimeoutMs) const {
    std::unique_lock lock(detail::KernelMutex());
    return m_sleepersChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                      [&] { return m_sleepers.size() >= count; });
}

ScopedVirtualClock::ScopedVirtualClock() : m_clock(new VirtualClock) {
    SetClock(m_clock);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    // Clocks are retired, not deleted: a woken thread still touches m_sleepers on its way out of
    // WaitUntil.
    static auto* retired = new std::vector<VirtualClock*>;
    SetClock(nullptr);
    // WakeAll takes the kernel mutex itself, so it has to run before the lock below.
    m_clock->WakeAll();
    std::lock_guard lock(detail::KernelMutex());
    retired->push_back(m_clock);
}

}  // namespace plat
