/*
 * The functions here that move a virtual clock share one shape: wait until the layer's threads are
 * idle, look at the time or the condition, then advance. Waiting first matters, because a thread
 * still running may be about to set a deadline that the step would jump over. Eventually alone
 * polls in real time, for results that need no clock. StartLayerThread puts a body on a thread
 * that those idle waits cover.
 */
#include "tests/support/VirtualTime.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <thread>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

namespace test {
namespace {

plat::DWORD RunBody(void* argument) {
    // Takes over the heap-allocated body, so that it and its captures are destroyed before the
    // thread ends.
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    (*body)();
    return 0;
}

}  // namespace

bool AdvanceWhenIdle(plat::VirtualClock& clock, std::uint64_t ms) {
    if (!clock.WaitUntilIdle()) {
        return false;
    }
    clock.Advance(ms);
    return clock.WaitUntilIdle();
}

bool RunFor(plat::VirtualClock& clock, std::uint64_t ms) {
    const std::uint64_t end = clock.TickMs() + ms;
    while (clock.TickMs() < end) {
        if (!clock.WaitUntilIdle()) {
            return false;
        }
        const std::uint64_t now = clock.TickMs();
        // With now at 100 and end at 150, a deadline of 120 steps by 20, one of 400 by 50, and one
        // already past by 1, so the loop always progresses.
        clock.Advance(std::clamp(clock.NextDeadline(), now + 1, end) - now);
    }
    return clock.WaitUntilIdle();
}

bool RunUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t limitMs) {
    const std::uint64_t end = clock.TickMs() + limitMs;
    for (;;) {
        if (!clock.WaitUntilIdle()) {
            return done();
        }
        const std::uint64_t now = clock.TickMs();
        // The condition is tested before the limit, so a limit of 0 still tests it once.
        if (done() || now >= end) {
            return done();
        }
        clock.Advance(std::clamp(clock.NextDeadline(), now + 1, end) - now);
    }
}

bool AdvanceUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t stepMs,
                  std::uint64_t maxMs) {
    for (std::uint64_t passed = 0;; passed += stepMs) {
        if (!clock.WaitUntilIdle() || done() || passed >= maxMs) {
            return done();
        }
        clock.Advance(stepMs);
    }
}

bool HoldsOnlyAfter(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t ms) {
    // `ms` must be at least 1, as the subtraction is unsigned. For 500 the clock moves by 499,
    // `done` must still be false, then the last 1 follows.
    if (!AdvanceWhenIdle(clock, ms - 1) || done()) {
        return false;
    }
    clock.Advance(1);
    return Eventually(done);
}

bool Eventually(const std::function<bool()>& done, std::uint32_t realTimeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ThreadStateRelease::~ThreadStateRelease() {
    OPENSSL_thread_stop();
}

void StartLayerThread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    const plat::HANDLE thread = plat::CreateThread(RunBody, owned.get(), 0, nullptr);
    if (thread) {
        // Once the thread exists RunBody owns the body and may already have deleted it; release()
        // only forgets the pointer. If creation failed, `owned` deletes the body, and a
        // packaged_task held only by it then breaks its promise, which ends a wait on its future.
        owned.release();
        plat::CloseHandle(thread);
    }
}

}  // namespace test
