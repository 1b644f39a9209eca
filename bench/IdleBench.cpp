#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "bench/LoopbackSupernode.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/CLogger.h"
#include "net/CConnectionSubscription.h"
#include "net/CDispatcher.h"
#include "net/CNetworkDispatcher.h"
#include "net/CTcpConnectionWin32.h"

// What idle workers cost: one executor with nothing queued, one job runner with no job (on an executor of its own),
// and one supernode link subscribed to a supernode on loopback that answers its keep-alives, each left alone for a
// second per iteration. The counters are the voluntary context switches of every thread but the measuring one, per
// second (how often the idle workers wake), and their CPU time in milliseconds per second.

namespace {

// What every thread but the measuring one used so far: voluntary context switches, and CPU time in milliseconds.
struct OtherThreads {
    long switches = 0;
    double cpuMs = 0;
};

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000 + static_cast<double>(time.tv_usec) / 1000;
}

OtherThreads UsageOfOtherThreads() {
    rusage process{};
    rusage self{};
    getrusage(RUSAGE_SELF, &process);
    getrusage(RUSAGE_THREAD, &self);
    return {process.ru_nvcsw - self.ru_nvcsw, Milliseconds(process.ru_utime) + Milliseconds(process.ru_stime) -
                                                  Milliseconds(self.ru_utime) - Milliseconds(self.ru_stime)};
}

// Counts the wake-ups and the CPU time of the other threads while the measuring thread spends each iteration in
// `second`.
void CountWakeups(benchmark::State& state, const std::function<void()>& second) {
    const OtherThreads before = UsageOfOtherThreads();
    for (auto _ : state) {
        second();
    }
    const OtherThreads after = UsageOfOtherThreads();
    state.counters["wakeups_per_s"] =
        benchmark::Counter(static_cast<double>(after.switches - before.switches), benchmark::Counter::kIsRate);
    // The two readings of the process and of this thread are not taken at one instant: a difference of nothing may
    // come out a hair below zero.
    state.counters["cpu_ms_per_s"] =
        benchmark::Counter(std::max(0.0, after.cpuMs - before.cpuMs), benchmark::Counter::kIsRate);
}

void IdleFor(benchmark::State& state) {
    CountWakeups(state, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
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

// The link's subscription, with nothing to hear but voice packets, of which it notes how many came.
class QuietSubscription : public CConnectionSubscription {
public:
    void OnCommand(const std::shared_ptr<CConnection>&, const std::shared_ptr<CPacketInfo>&,
                   const Json::Value&) override {}
    void OnTunnelPacket(const std::string&, const std::string&, const SharedBytes&, std::size_t, int,
                        const MediaSource&) override {
        ++tunnelled;
    }
    void OnSupernodeLost() override {}
    void OnSupernodeClosed() override {}
    void OnDisconnected(bool) override {}
    void OnSupernodeUnresponsive() override {}
    bool OnPeerLocation(const std::string&, sockaddr_in&) override { return false; }
    void GetMessageList(std::vector<int>&) override {}
    void PauseRelayKeepAlive() override {}
    void ResumeRelayKeepAlive() override {}
    void ClosePipeSocket() override {}
    void SetPortMappings(const std::vector<CPortBinding>&) override {}

    std::atomic<int> tunnelled{0};
};

// Starts the link of a signed-in client with nothing to do but keep alive: its pipe to the supernode, both
// keep-alives on, with the supernode and relay periods in milliseconds, and lets it settle. None, with the
// benchmark skipped, when it cannot.
std::shared_ptr<CDispatcher> StartSubscribedLink(benchmark::State& state, LoopbackSupernode& supernode,
                                                 QuietSubscription& subscription, std::uint32_t supernodePeriod,
                                                 std::uint32_t relayPeriod) {
    auto link = std::make_shared<CDispatcher>(nullptr);
    link->SetNetworkName("network");
    SocketServerStart start;
    start.userName = "alice";
    start.subscription = &subscription;
    start.bindAddress = INADDR_LOOPBACK;
    start.relayToken = "1234";
    start.supernodePeriod = supernodePeriod;
    start.relayPeriod = relayPeriod;
    const auto pipe = std::make_shared<CTcpConnectionWin32>(nullptr, false);
    const CNetworkLocation tcp = supernode.TcpLocation();
    if (!supernode.IsOpen()) {
        state.SkipWithError("no loopback supernode");
        return nullptr;
    }
    if (!link->Start(start)) {
        state.SkipWithError("the link did not start");
        return nullptr;
    }
    if (pipe->Connect(&tcp) != ConnectionResult::Success || !supernode.AcceptPipe(link->GetLocalUdpAddress().address)) {
        state.SkipWithError("no pipe to the loopback supernode");
        link->Stop();
        return nullptr;
    }
    link->SetPipe(pipe, nullptr);
    link->RestartSnKeepAlive(supernode.UdpLocation());
    link->RestartRlKeepAlive(supernode.UdpLocation());
    // The first keep-alives go at once; their answers make the link settle.
    supernode.ServeFor(std::chrono::milliseconds(200));
    return link;
}

// The idle link at the periods of the arguments (the settings' defaults first, then short ones that show what each
// keep-alive costs).
void BM_IdleSubscribedLink(benchmark::State& state) {
    LoopbackSupernode supernode;
    QuietSubscription subscription;
    const auto link = StartSubscribedLink(state, supernode, subscription, static_cast<std::uint32_t>(state.range(0)),
                                          static_cast<std::uint32_t>(state.range(1)));
    if (!link) {
        return;
    }
    CountWakeups(state, [&] { supernode.ServeFor(std::chrono::seconds(1)); });
    link->Stop();
}
// A minute at the default periods takes in two relay keep-alives.
BENCHMARK(BM_IdleSubscribedLink)->Args({230000, 30000})->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleSubscribedLink)->Args({5000, 1000})->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long the first voice packet of a message takes from the supernode to the subscription of a link asleep with
// nothing due: one compact media frame by datagram per iteration, the link left alone for half a second before each.
void BM_FirstVoicePacketToIdleLink(benchmark::State& state) {
    LoopbackSupernode supernode;
    QuietSubscription subscription;
    const auto link = StartSubscribedLink(state, supernode, subscription, 230000, 30000);
    if (!link) {
        return;
    }
    std::uint16_t packet = 0;
    for (auto _ : state) {
        supernode.ServeFor(std::chrono::milliseconds(500));
        const int before = subscription.tunnelled;
        const auto sent = std::chrono::steady_clock::now();
        supernode.SendMediaFrame(7, ++packet, "voice");
        while (subscription.tunnelled == before) {
            if (std::chrono::steady_clock::now() - sent > std::chrono::seconds(5)) {
                state.SkipWithError("the packet did not arrive");
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    }
    link->Stop();
}
BENCHMARK(BM_FirstVoicePacketToIdleLink)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
