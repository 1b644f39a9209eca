/*
 * Holds a tick and a wall time that change only by call, and wakes the layer's blocked threads to
 * match. Deadlines are kept with the waits, not here, so questions about them take the kernel
 * mutex and ask the shared record of blocked threads. WaitUntilIdle and WaitForSleepers time out
 * in real time, since virtual time may be standing still.
 */
#include "platform/kernel/VirtualClock.h"

#include <chrono>
#include <vector>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/Kernel.h"

namespace plat {
namespace {

// Reaches every deadline, leaving only the waits that have none.
constexpr std::uint64_t kLastDeadline = kNoDeadline - 1;

}  // namespace

VirtualClock::VirtualClock(std::uint64_t startTick, std::int64_t startUnixMs)
    : m_tick(startTick), m_unixMs(startUnixMs) {}

void VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadline) {
    // Waits once, without a loop, so the caller must test its condition and the clock again after
    // each return.
    if (m_tick.load() < deadline) {
        cv.wait(lock);
    }
}

void VirtualClock::Advance(std::uint64_t ms) {
    // Held over both the move and the wake-up: a thread that read the old tick under this mutex is
    // already blocked when the tick changes, and so is not missed.
    std::lock_guard lock(detail::KernelMutex());
    m_tick += ms;
    m_unixMs += static_cast<std::int64_t>(ms);
    detail::WakeDue(m_tick);
}

void VirtualClock::WakeAll() {
    std::lock_guard lock(detail::KernelMutex());
    detail::WakeDue(kLastDeadline);
}

void VirtualClock::SetUnixMs(std::int64_t unixMs) {
    // Wakes nobody, as deadlines are counted in ticks.
    m_unixMs = unixMs;
}

bool VirtualClock::WaitUntilIdle(std::uint32_t realTimeoutMs) const {
    std::unique_lock lock(detail::KernelMutex());
    return detail::BlockedChanged().wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                             [] { return detail::AllStartedThreadsBlocked(); });
}

std::uint64_t VirtualClock::NextDeadline() const {
    std::lock_guard lock(detail::KernelMutex());
    return detail::EarliestDeadline();
}

std::size_t VirtualClock::Sleepers() const {
    std::lock_guard lock(detail::KernelMutex());
    return detail::CountTimedWaits();
}

bool VirtualClock::WaitForSleepers(std::size_t count, std::uint32_t realTimeoutMs) const {
    std::unique_lock lock(detail::KernelMutex());
    return detail::BlockedChanged().wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                             [&] { return detail::CountTimedWaits() >= count; });
}

ScopedVirtualClock::ScopedVirtualClock() : m_clock(new VirtualClock) {
    SetClock(m_clock);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    static auto* retired = new std::vector<VirtualClock*>;
    // Uninstalled first, so that the woken threads read the time from the replacement. The mutex
    // is taken only after WakeAll, which locks it itself and would otherwise deadlock.
    SetClock(nullptr);
    m_clock->WakeAll();
    std::lock_guard lock(detail::KernelMutex());
    retired->push_back(m_clock);
}

}  // namespace plat
