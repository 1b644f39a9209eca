#pragma once

// Every wait of the layer blocks through here, so that the layer knows which threads are blocked, until when, and
// whether each thread it started is blocked: a virtual clock wakes the waits whose deadline it reaches, and a test
// learns when nothing runs any more that the clock or another thread would not have to wake. Everything here is
// used with the kernel mutex held.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/kernel/Kernel.h"

namespace plat::detail {

// Blocks the calling thread until `waiter` is woken or the installed clock reaches `deadline` (kNoDeadline: no
// deadline); returns at once when the deadline has passed. Spurious returns are allowed.
void Block(std::unique_lock<std::mutex>& lock, Waiter& waiter, std::uint64_t deadline);
// Wakes a blocked waiter, which counts as running from now on.
void Wake(Waiter& waiter);
// Wakes every blocked waiter whose deadline is at or before `tick`.
void WakeDue(std::uint64_t tick);

// The earliest deadline of a blocked waiter, kNoDeadline when none has one.
std::uint64_t EarliestDeadline();
// The number of blocked waiters that have a deadline.
std::size_t CountTimedWaits();

// The threads the layer starts: counted from their creation to their end.
void CountStartedThread();
void CountEndedThread();
// Called first on a started thread, so that its waits count towards idleness.
void MarkThisThreadStarted();
// True when every thread the layer started and that has not ended is blocked and not yet woken, and none waits for a
// descriptor that is readable already, or for an event that the socket poller is about to set.
bool AllStartedThreadsBlocked();

// Notified whenever a thread blocks or a started thread ends.
std::condition_variable& BlockedChanged();

}  // namespace plat::detail
