#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessUsage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

// What the signed-in client costs while idle. The local service runs as a program of its own with an account of 200
// contacts and 20 channels; first it is measured alone, as the baseline; then the program `talvik`, installed in a
// folder of its own beside a "servers.config" that names the service, signs in headless with a password file and,
// once it is signed in and a few seconds have settled, both are measured while idle. Every process runs with the
// settings, data and runtime folders of a private root. The counters: sign-in time (start to the log's "Connected to
// supernode [" line), and for the service alone, the client and the service beside the client, over an idle window of
// at least 60 s: CPU time in percent of one core from the scheduler's statistics, voluntary (wake-ups) and
// involuntary (preemptions) context switches of all threads per second, and resident memory. BM_SignIn times the
// sign-in alone, five times over, against its aim.

namespace {

constexpr int kContacts = 200;
constexpr int kChannels = 20;
constexpr const char* kUser = "idle";
constexpr const char* kPassword = "idle-password";
const auto kSettle = std::chrono::seconds(5);
const auto kSignInLimit = std::chrono::seconds(60);

constexpr int kLeastIdleSeconds = 60;
int g_idleSeconds = kLeastIdleSeconds;

std::string Numbered(const char* prefix, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%03d", prefix, number);
    return text;
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) {
        list += (list.empty() ? "\"" : ",\"") + name + '"';
    }
    return '[' + list + ']';
}

// The service's configuration: the measured account with its contacts, each an account of its own, and channels.
std::string ServiceConfig() {
    std::vector<std::string> contacts;
    std::vector<std::string> channels;
    for (int i = 0; i < kContacts; ++i) {
        contacts.push_back(Numbered("contact", i));
    }
    for (int i = 0; i < kChannels; ++i) {
        channels.push_back(Numbered("channel", i));
    }
    std::string accounts = std::string(R"({"name":")") + kUser + R"(","password":")" + kPassword + R"(","contacts":)" +
                           QuotedList(contacts) + R"(,"channels":)" + QuotedList(channels) + '}';
    for (const auto& contact : contacts) {
        accounts += R"(,{"name":")" + contact + R"(","password":"p","contacts":[")" + kUser + R"("]})";
    }
    return R"({"network":"talvik","dispatch_account":"dispatch","accounts":[)" + accounts +
           "],\"channels\":" + QuotedList(channels) + '}';
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Points every per-user folder of the programs started from here into `root`, each private, and takes their display
// away: the client runs headless, with no hot keys on an X server.
void UsePrivateRoot(const std::filesystem::path& root) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const auto folder = root / name;
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        ::setenv(name, folder.c_str(), 1);
    }
    ::unsetenv("DISPLAY");
}

// The value after `name` on the next line the service prints; empty when the line is another.
std::string Printed(test::ChildProcess& service, const std::string& name) {
    const std::string line = service.ReadLine();
    return line.rfind(name + " ", 0) == 0 ? line.substr(name.size() + 1) : std::string();
}

// Whether a log file below `root` (UTF-16LE, as the client writes it) holds `text`.
bool LogHolds(const std::filesystem::path& root, const std::string& text) {
    std::string wide;
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (entry.path().filename() == "log.txt") {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (bytes.find(wide) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

bool WaitForSignIn(const std::filesystem::path& root, test::ChildProcess& client) {
    const auto limit = std::chrono::steady_clock::now() + kSignInLimit;
    while (std::chrono::steady_clock::now() < limit && !client.HasExited()) {
        if (LogHolds(root, "Connected to supernode [")) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Report(benchmark::State& state, const std::string& prefix, const UsageRate& rate) {
    state.counters[prefix + "_cpu_pct"] = rate.cpuPercent;
    state.counters[prefix + "_voluntary_per_s"] = rate.voluntaryPerSecond;
    state.counters[prefix + "_involuntary_per_s"] = rate.involuntaryPerSecond;
    state.counters[prefix + "_rss_mb"] = rate.residentMb;
}

// The use of every process of `pids` over the idle window.
std::vector<UsageRate> MeasureIdle(const std::vector<pid_t>& pids) {
    std::vector<ProcessUsage> before;
    for (const pid_t pid : pids) {
        before.push_back(ProcessUsage::Of(pid));
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(g_idleSeconds));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<UsageRate> rates;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        rates.push_back(UsageRate::Between(before[i], ProcessUsage::Of(pids[i]), seconds));
    }
    return rates;
}

struct Scenario {
    test::TempFolder root;
    std::unique_ptr<test::ChildProcess> service;
    std::string servers;
};

// The service runs for `seconds` (its standard input is closed, so it runs for a time of its own).
bool StartService(Scenario& scenario, int seconds) {
    UsePrivateRoot(scenario.root.Path());
    const auto config = scenario.root.Path() / "service.json";
    WriteText(config, ServiceConfig());
    scenario.service = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{TALVIK_LOCALSERVICE, config.string(), std::to_string(seconds)});
    const std::string login = Printed(*scenario.service, "login");
    Printed(*scenario.service, "supernode");
    const std::string key = Printed(*scenario.service, "login_key");
    scenario.servers = R"({"network":"talvik","login":")" + login + R"(","login_key":")" + key + "\"}";
    return !login.empty() && !key.empty();
}

// The program reads its server configuration from beside itself, so it runs from a folder of its own.
std::unique_ptr<test::ChildProcess> StartClient(const Scenario& scenario) {
    const auto install = scenario.root.Path() / "install";
    std::filesystem::create_directories(install);
    std::filesystem::copy_file(TALVIK_PROGRAM, install / "talvik");
    WriteText(install / "servers.config", scenario.servers);
    const auto password = scenario.root.Path() / "password";
    WriteText(password, std::string(kPassword) + '\n');
    return std::make_unique<test::ChildProcess>(std::vector<std::string>{
        (install / "talvik").string(), std::string("--username=") + kUser, "--password-file=" + password.string()});
}

void BM_SignedInIdle(benchmark::State& state) {
    for (auto _ : state) {
        Scenario scenario;
        // Both windows, the sign-in and some to spare.
        if (!StartService(scenario, 2 * g_idleSeconds + 180)) {
            state.SkipWithError("the local service did not start");
            return;
        }
        Report(state, "service_alone", MeasureIdle({scenario.service->Pid()}).front());
        const auto start = std::chrono::steady_clock::now();
        const auto client = StartClient(scenario);
        if (!WaitForSignIn(scenario.root.Path(), *client)) {
            state.SkipWithError("the client did not sign in");
            return;
        }
        const double signIn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(signIn);
        state.counters["signin_ms"] = signIn * 1000;
        std::this_thread::sleep_for(kSettle);
        const auto rates = MeasureIdle({client->Pid(), scenario.service->Pid()});
        Report(state, "client", rates[0]);
        Report(state, "service", rates[1]);
    }
}
BENCHMARK(BM_SignedInIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr double kSignInAimMs = 300;
double g_signInMedianMs = 0;

// The sign-in alone, from the program's start to its link with the supernode, each time with a service and folders
// of its own; the median of the runs is printed with its aim.
void BM_SignIn(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        Scenario scenario;
        if (!StartService(scenario, 60)) {
            state.SkipWithError("the local service did not start");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto client = StartClient(scenario);
        if (!WaitForSignIn(scenario.root.Path(), *client)) {
            state.SkipWithError("the client did not sign in");
            return;
        }
        const double signIn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(signIn);
        times.push_back(signIn * 1000);
    }
    std::ranges::sort(times);
    g_signInMedianMs = times.empty() ? 0 : times[times.size() / 2];
    state.counters["signin_median_ms"] = g_signInMedianMs;
}
BENCHMARK(BM_SignIn)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes this program's own options out of the arguments before the benchmark library reads them.
void TakeOwnOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--idle_seconds=", 0) == 0) {
            g_idleSeconds = std::max(kLeastIdleSeconds, std::stoi(argument.substr(15)));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
    TakeOwnOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_signInMedianMs > 0) {
        std::printf("BM_SignIn: median %.0f ms, aim < %.0f ms: %s\n", g_signInMedianMs, kSignInAimMs,
                    g_signInMedianMs < kSignInAimMs ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
