#pragma once

#include <cstdint>
#include <functional>

#include "platform/VirtualClock.h"

namespace test {

// Advances `clock` in steps of `stepMs`, each once `sleepers` threads have reached a timed wait, until `done`
// holds or `maxMs` of virtual time has passed. Returns whether `done` held.
bool AdvanceUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t stepMs,
                  std::uint64_t maxMs, std::size_t sleepers = 1);

// Waits in real time, up to a generous bound, for a condition that another thread makes true without any
// timed wait of its own.
bool Eventually(const std::function<bool()>& done, std::uint32_t realTimeoutMs = 10000);

}  // namespace test
