#include "tests/support/VirtualTime.h"

#include <chrono>
#include <thread>

namespace test {

bool AdvanceUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t stepMs,
                  std::uint64_t maxMs, std::size_t sleepers) {
    for (std::uint64_t passed = 0; !done(); passed += stepMs) {
        if (passed >= maxMs || !clock.WaitForSleepers(sleepers)) {
            return done();
        }
        clock.Advance(stepMs);
    }
    return true;
}

bool HoldsOnlyAfter(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t ms) {
    if (!clock.WaitForSleepers(1)) {
        return false;
    }
    clock.Advance(ms - 1);
    if (!clock.WaitForSleepers(1) || done()) {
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

}  // namespace test
