#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/CAsyncExecutor.h"
#include "foundation/CLogger.h"
#include "net/CNetworkDispatcher.h"

// What idle workers cost: one executor with nothing queued, and one job runner with no job (on an executor of its
// own), each left alone for a second per iteration. The counter is the voluntary context switches of every thread
// but the measuring one, per second: how often the idle workers wake.

namespace {

long SwitchesOfOtherThreads() {
    rusage process{};
    rusage self{};
    getrusage(RUSAGE_SELF, &process);
    getrusage(RUSAGE_THREAD, &self);
    return process.ru_nvcsw - self.ru_nvcsw;
}

void IdleFor(benchmark::State& state) {
    const long before = SwitchesOfOtherThreads();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    state.counters["wakeups_per_s"] =
        benchmark::Counter(static_cast<double>(SwitchesOfOtherThreads() - before), benchmark::Counter::kIsRate);
}

void BM_IdleExecutor(benchmark::State& state) {
    CLogger logger;
    ASYNC::CAsyncExecutor executor(&logger);
    executor.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    IdleFor(state);
    executor.Stop(true);
}
BENCHMARK(BM_IdleExecutor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleJobRunner(benchmark::State& state) {
    CLogger logger;
    ASYNC::CAsyncExecutor executor(&logger);
    auto runner = std::make_shared<CNetworkDispatcher>();
    executor.Post(runner);
    executor.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    IdleFor(state);
    runner->SetExiting();
    executor.Stop(true);
}
BENCHMARK(BM_IdleJobRunner)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
