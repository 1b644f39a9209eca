#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/kernel/VirtualClock.h"

// Driving the threads of the platform layer on virtual time. Each step waits until every thread the layer started
// is idle (VirtualClock::WaitUntilIdle), so a test needs to know nothing of how many threads the parts it drives
// run. The helpers that move the clock are false when the threads did not become idle within the real-time bound
// of that wait.
namespace test {

// Moves `clock` by `ms` in one step once every thread is idle, and waits until all are idle again: each thread
// whose deadline the step reached has then run once, at the new time.
bool AdvanceWhenIdle(plat::VirtualClock& clock, std::uint64_t ms);

// Runs `ms` of virtual time: whenever every thread is idle, advances to the next deadline of a blocked thread (or
// to the end), so that each thread runs at every time it would have run.
bool RunFor(plat::VirtualClock& clock, std::uint64_t ms);
// As RunFor, until `done` holds when every thread is idle, for at most `limitMs`. Returns whether `done` held.
bool RunUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t limitMs);

// Advances `clock` in steps of `stepMs`, each once every thread is idle, until `done` holds or `maxMs` of virtual
// time has passed. Returns whether `done` held.
bool AdvanceUntil(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t stepMs,
                  std::uint64_t maxMs);

// Waits in real time, up to a generous bound, for a condition that another thread makes true without any
// timed wait of its own.
bool Eventually(const std::function<bool()>& done, std::uint32_t realTimeoutMs = 10000);

// Drives a thread that is to wait `ms` on `clock`: once every thread is idle, advances to one millisecond short of
// the end, checks that `done` does not hold yet, advances the last millisecond and waits in real time for `done`.
// True when `done` held only at the end.
bool HoldsOnlyAfter(plat::VirtualClock& clock, const std::function<bool()>& done, std::uint64_t ms);

template <class T>
bool IsReady(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Starts `body` on a thread of the platform layer.
void StartLayerThread(std::function<void()> body);

// A call running on a thread of the platform layer, so that the idleness the helpers above wait for covers its
// caller: a test learns so when the call blocks. As with std::async, the destructor waits for the call to end.
template <class R>
class LayerCall {
public:
    explicit LayerCall(std::future<R> result) : m_result(std::move(result)) {}
    LayerCall(LayerCall&&) noexcept = default;
    ~LayerCall() {
        if (m_result.valid()) {
            m_result.wait();
        }
    }

    bool IsReady() const { return test::IsReady(m_result); }
    R get() { return m_result.get(); }

private:
    std::future<R> m_result;
};

template <class T>
bool IsReady(const LayerCall<T>& call) {
    return call.IsReady();
}

// Lets go, on leaving its scope, of what OpenSSL keeps for the calling thread, as the layer's own threads do before
// they end: a call reports its end only after that, so that a test that ends with it leaves nothing behind.
struct ThreadStateRelease {
    ~ThreadStateRelease();
};

template <class F>
LayerCall<std::invoke_result_t<F>> CallOnLayerThread(F call) {
    using Result = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<Result()>>([call = std::move(call)]() mutable {
        const ThreadStateRelease release;
        return call();
    });
    LayerCall<Result> started(task->get_future());
    StartLayerThread([task] { (*task)(); });
    return started;
}

// Runs virtual time, as RunUntil, until `call` has returned, for at most ten minutes.
template <class T>
bool RunUntilReturned(plat::VirtualClock& clock, const LayerCall<T>& call) {
    return RunUntil(
        clock, [&] { return call.IsReady(); }, 600000);
}

}  // namespace test
