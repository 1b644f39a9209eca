#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>

#include "platform/VirtualClock.h"

namespace test {

// Advances `clock` in steps of `stepMs`, each once `sleepers` threads have reached a timed wait, until `done`
// holds or `maxMs` of virtual time has passed. Returns whether `done` held.
bool AdvanceUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t stepMs,
                  std::uint64_t maxMs, std::size_t sleepers = 1);

// Waits in real time, up to a generous bound, for a condition that another thread makes true without any
// timed wait of its own.
bool Eventually(const std::function<bool()>& done, std::uint32_t realTimeoutMs = 10000);

// Drives a thread that is to wait `ms` on `clock`: once it waits, advances to one millisecond short of the end,
// checks that `done` does not hold yet, advances the last millisecond and waits in real time for `done`. True when
// `done` held only at the end.
bool HoldsOnlyAfter(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t ms);

template <class T>
bool IsReady(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Advances `clock` by `stepMs` whenever a thread waits on it, until `result` is ready (up to 30 s of real time).
template <class T>
bool DriveUntilReady(plat::VirtualClock& clock, const std::future<T>& result, std::uint64_t stepMs) {
    return Eventually(
        [&] {
            if (!IsReady(result) && clock.WaitForSleepers(1, 10)) {
                clock.Advance(stepMs);
            }
            return IsReady(result);
        },
        30000);
}

}  // namespace test
