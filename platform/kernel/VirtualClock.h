#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/kernel/Clock.h"

namespace plat {

// A clock that moves only when told to. Advancing it wakes every wait, sleep and timer whose deadline has come;
// tests use it to run minutes or hours of the program's periods without sleeping.
class VirtualClock final : public IClock {
public:
    explicit VirtualClock(std::uint64_t startTick = 1000000, std::int64_t startUnixMs = 1767225600000);

    std::uint64_t TickMs() const override { return m_tick.load(); }
    std::int64_t UnixMs() const override { return m_unixMs.load(); }
    // Waits for a notification only: the layer's waits block through its kernel, where Advance finds the deadlines.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadline) override;

    // Moves both the tick and the wall time forward and wakes the threads whose deadline has passed.
    void Advance(std::uint64_t ms);
    // Sets the wall time alone (the tick never goes back).
    void SetUnixMs(std::int64_t unixMs);
    // Wakes every thread that waits with a deadline, to re-read it from whatever clock is installed now.
    void WakeAll();

    // Blocks, in real time up to `realTimeoutMs`, until every thread the layer started is idle: blocked in one of
    // the layer's waits (a wait for objects or messages, a sleep, a contended lock) and not yet woken, nor about to be
    // by a socket it waits for that is readable already. From then on only the clock, or a thread the layer did not
    // start, makes anything happen. False when the time ran out.
    bool WaitUntilIdle(std::uint32_t realTimeoutMs = 10000) const;
    // The earliest deadline of a blocked thread, kNoDeadline when no thread waits with one.
    std::uint64_t NextDeadline() const;

    // Number of threads now blocked with a deadline.
    std::size_t Sleepers() const;
    // Blocks, in real time up to `realTimeoutMs`, until at least `count` threads wait with a deadline; for the tests
    // of the waits themselves, which count their sleepers on purpose.
    bool WaitForSleepers(std::size_t count, std::uint32_t realTimeoutMs = 10000) const;

private:
    std::atomic<std::uint64_t> m_tick;
    std::atomic<std::int64_t> m_unixMs;
};

// Installs a virtual clock for the lifetime of a scope. Threads a test leaves behind may still hold the clock
// when the scope ends, so the clock is woken and retired, never freed.
class ScopedVirtualClock {
public:
    ScopedVirtualClock();
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

    VirtualClock& operator*() { return *m_clock; }
    VirtualClock* operator->() { return m_clock; }

private:
    VirtualClock* m_clock;
};

}  // namespace plat
