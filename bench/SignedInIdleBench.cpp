#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessUsage.h"
#include "bench/ShownWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XEmbedTrayManager.h"
#include "tests/support/XvfbDisplay.h"

// What the signed-in client costs while idle. The local service runs as a program of its own with an account of 200
// contacts and 20 channels; first it is measured alone, as the baseline; then the program `talvik`, installed in a
// folder of its own beside a "servers.config" that names the service, signs in headless with a password file and,
// once it is signed in and a few seconds have settled, both are measured while idle. Every process runs with the
// settings, data and runtime folders of a private root. The counters: sign-in time (start to the log's "Connected to
// supernode [" line), and for the service alone, the client and the service beside the client, over an idle window of
// at least 60 s: CPU time in percent of one core from the scheduler's statistics, voluntary (wake-ups) and
// involuntary (preemptions) context switches of all threads per second, and resident memory. BM_SignIn times the
// sign-in alone, five times over, against its aim.
// BM_SignedInIdleWindowed runs the same client on a virtual display with a window manager and a system tray: signed in
// with its main window shown, then closed to the tray, each idle window measured as above; then a contact's text opens
// the chat window, and the web engine's processes are counted before and after (the web view is made when the chat
// window is first shown). BM_StartToSignInPainted and BM_StartToContactsFilled time the start on a display: to the
// sign-in panel painted on the screen, and, with a password file, to the contacts window showing an available contact's
// mark.

namespace {

constexpr int kContacts = 200;
constexpr int kChannels = 20;
constexpr const char* kUser = "idle";
constexpr const char* kPassword = "idle-password";
// The first contact, who signs in headless where the client must see someone available or receive a text.
constexpr const char* kContact = "contact000";
constexpr const char* kContactPassword = "p";
constexpr const char* kSignedOutTitle = "talvik - OrvanTeam Talvik";
constexpr const char* kSignedInTitle = "idle - talvik - OrvanTeam Talvik";
const auto kSettle = std::chrono::seconds(5);
const auto kSignInLimit = std::chrono::seconds(60);
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The aims of the idle client, headless or with windows, in percent of one core, wake-ups per second and MB.
constexpr double kIdleCpuAim = 0.2;
constexpr double kIdleWakeUpsAim = 10;
constexpr double kIdleResidentAim = 45;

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

constexpr const char* kUserFolders[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                        "XDG_CACHE_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR"};

// Makes every per-user folder below `root`, each private.
void MakeUserFolders(const std::filesystem::path& root) {
    for (const char* name : kUserFolders) {
        std::filesystem::create_directories(root / name);
        ::chmod((root / name).c_str(), 0700);
    }
}

// Points every per-user folder of the programs started from here into `root` and takes their display away: the
// client runs headless, with no hot keys on an X server, unless a virtual display is started afterwards.
void UsePrivateRoot(const std::filesystem::path& root) {
    MakeUserFolders(root);
    for (const char* name : kUserFolders) {
        ::setenv(name, (root / name).c_str(), 1);
    }
    ::unsetenv("DISPLAY");
}

// The command that runs `arguments` as another user of the machine would, whose folders are below `root`, headless.
std::vector<std::string> AsUserAt(const std::filesystem::path& root, const std::vector<std::string>& arguments) {
    MakeUserFolders(root);
    std::vector<std::string> command{"env", "-u", "DISPLAY"};
    for (const char* name : kUserFolders) {
        command.push_back(std::string(name) + "=" + (root / name).string());
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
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

// Whether `done` comes true within the limit while `client` runs, looked at every `step`.
bool WaitWhileRunning(test::ChildProcess& client, const std::function<bool()>& done,
                      std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto limit = std::chrono::steady_clock::now() + kSignInLimit;
    while (std::chrono::steady_clock::now() < limit && !client.HasExited()) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(step);
    }
    return false;
}

bool WaitForSignIn(const std::filesystem::path& root, test::ChildProcess& client) {
    return WaitWhileRunning(client, [&] { return LogHolds(root, "Connected to supernode ["); });
}

// The processes of the web engine that `pid` started (WebKitWebProcess, WebKitNetworkProcess): there are none until
// a web view is made.
int WebEngineProcesses(pid_t pid) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // "pid (comm) state ppid ...", where comm may hold spaces and parentheses.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        count += parent == pid && line.compare(open + 1, 6, "WebKit") == 0 ? 1 : 0;
    }
    return count;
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
    // The contact's own folders, apart from the client's, so that each log is read alone.
    test::TempFolder contactRoot;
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
std::string Installed(const Scenario& scenario) {
    const auto install = scenario.root.Path() / "install";
    if (!std::filesystem::exists(install / "talvik")) {
        std::filesystem::create_directories(install);
        std::filesystem::copy_file(TALVIK_PROGRAM, install / "talvik");
        WriteText(install / "servers.config", scenario.servers);
    }
    return (install / "talvik").string();
}

// The client, signed in with a password file, or without an account (it shows its sign-in panel).
std::unique_ptr<test::ChildProcess> StartClient(const Scenario& scenario, bool signIn = true) {
    const auto password = scenario.root.Path() / "password";
    WriteText(password, std::string(kPassword) + '\n');
    std::vector<std::string> command{Installed(scenario)};
    if (signIn) {
        command.insert(command.end(), {std::string("--username=") + kUser, "--password-file=" + password.string()});
    }
    return std::make_unique<test::ChildProcess>(command);
}

// The first contact, signed in headless as another user of the machine; null when it did not sign in.
std::unique_ptr<test::ChildProcess> StartContact(const Scenario& scenario) {
    const auto password = scenario.contactRoot.Path() / "password";
    WriteText(password, std::string(kContactPassword) + '\n');
    auto contact = std::make_unique<test::ChildProcess>(
        AsUserAt(scenario.contactRoot.Path(),
                 {Installed(scenario), std::string("--username=") + kContact, "--password-file=" + password.string()}));
    return WaitForSignIn(scenario.contactRoot.Path(), *contact) ? std::move(contact) : nullptr;
}

// The first contact's running instance sends `text` to the client.
bool ContactSends(const Scenario& scenario, const std::string& text) {
    test::ChildProcess command(AsUserAt(
        scenario.contactRoot.Path(),
        {Installed(scenario), std::string("--contact=") + kUser, "--channel=0", "--timeout=20", "--text=" + text}));
    return command.WaitForExit(static_cast<int>(std::chrono::milliseconds(kSignInLimit).count())) == 0;
}

// A result and its aim, printed after the benchmarks' table.
struct AimedResult {
    std::string name;
    double value;
    double aim;
    const char* unit;
};
std::vector<AimedResult> g_results;
// Checks that hold or not, printed after the results.
std::vector<std::string> g_checks;

void Aimed(const std::string& name, double value, double aim, const char* unit) {
    g_results.push_back({name, value, aim, unit});
}

void ReportAimed(benchmark::State& state, const std::string& prefix, const UsageRate& rate) {
    Report(state, prefix, rate);
    Aimed(prefix + " CPU", rate.cpuPercent, kIdleCpuAim, "% of one core");
    Aimed(prefix + " wake-ups", rate.voluntaryPerSecond, kIdleWakeUpsAim, "per s");
    Aimed(prefix + " resident", rate.residentMb, kIdleResidentAim, "MB");
}

// The service started for `seconds`; else the benchmark is skipped.
bool ServiceStarted(benchmark::State& state, Scenario& scenario, int seconds) {
    if (StartService(scenario, seconds)) {
        return true;
    }
    state.SkipWithError("the local service did not start");
    return false;
}

void BM_SignedInIdle(benchmark::State& state) {
    for (auto _ : state) {
        Scenario scenario;
        // Both windows, the sign-in and some to spare.
        if (!ServiceStarted(state, scenario, 2 * g_idleSeconds + 180)) {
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
        ReportAimed(state, "client", rates[0]);
        Report(state, "service", rates[1]);
    }
}
BENCHMARK(BM_SignedInIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A virtual display with a window manager and a system tray, and a look at its screen. The root is black, so that a
// window not yet painted shows black.
struct Desktop {
    test::XvfbDisplay display{kScreenWidth, kScreenHeight, 24, {"-br"}};
    std::unique_ptr<test::WindowManagerStandIn> manager;
    std::unique_ptr<test::XEmbedTrayManager> tray;
    std::unique_ptr<ShownWindows> screen;

    bool Start() {
        if (!display.IsRunning()) {
            return false;
        }
        manager = std::make_unique<test::WindowManagerStandIn>();
        tray = std::make_unique<test::XEmbedTrayManager>(kScreenWidth - 200, 0);
        screen = std::make_unique<ShownWindows>();
        return manager->IsOpen() && tray->IsRunning() && screen->IsOpen();
    }
    // Answers the window manager's and the tray's requests; called while waiting for the screen.
    void Poll() {
        manager->Poll();
        tray->Poll();
    }
};

void BM_SignedInIdleWindowed(benchmark::State& state) {
    for (auto _ : state) {
        Scenario scenario;
        if (!ServiceStarted(state, scenario, 3 * g_idleSeconds + 240)) {
            return;
        }
        Desktop desktop;
        if (!desktop.Start()) {
            state.SkipWithError(test::XvfbDisplay::kMissing);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto client = StartClient(scenario);
        if (!WaitForSignIn(scenario.root.Path(), *client) || !WaitWhileRunning(*client, [&] {
                desktop.Poll();
                return desktop.screen->Painted(kSignedInTitle) && !desktop.tray->Icons().empty();
            })) {
            state.SkipWithError("the client did not sign in and show its window and tray icon");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(kSettle);
        ReportAimed(state, "shown", MeasureIdle({client->Pid()}).front());

        // The window manager's close, as its title bar's button.
        desktop.manager->Close(desktop.manager->WindowTitled(kSignedInTitle));
        if (!WaitWhileRunning(*client, [&] {
                desktop.Poll();
                return !desktop.screen->Viewable(kSignedInTitle);
            })) {
            state.SkipWithError("the main window did not close to the tray");
            return;
        }
        std::this_thread::sleep_for(kSettle);
        ReportAimed(state, "tray", MeasureIdle({client->Pid()}).front());

        const int before = WebEngineProcesses(client->Pid());
        const auto contact = StartContact(scenario);
        if (!contact || !ContactSends(scenario, "Hello")) {
            state.SkipWithError("the contact did not sign in and send its text");
            return;
        }
        const bool made = WaitWhileRunning(*client, [&] { return WebEngineProcesses(client->Pid()) > 0; });
        state.counters["webengine_before_chat"] = before;
        state.counters["webengine_after_chat"] = WebEngineProcesses(client->Pid());
        state.counters["chat_rss_mb"] = static_cast<double>(ProcessUsage::Of(client->Pid()).residentKb) / 1024;
        g_checks.push_back(std::string("The chat window's web view made only when first shown: ") +
                           (before == 0 && made ? "yes" : "NO"));
    }
}
BENCHMARK(BM_SignedInIdleWindowed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kStarts = 5;

// The median of `times` into the counter `name` and the aims printed.
void Median(benchmark::State& state, const std::string& name, std::vector<double> times, double aimMs) {
    std::ranges::sort(times);
    const double median = times.empty() ? 0 : times[times.size() / 2];
    state.counters[name + "_median_ms"] = median;
    Aimed(name + " median", median, aimMs, "ms");
}

// Each start with a service, folders and a display of its own: from the program's start to `shown` true of the
// screen, looked at every millisecond; the contact is signed in first where `withContact`.
void TimeStarts(benchmark::State& state, bool signIn, bool withContact, const std::function<bool(ShownWindows&)>& shown,
                const std::string& name, double aimMs) {
    std::vector<double> times;
    for (auto _ : state) {
        Scenario scenario;
        if (!ServiceStarted(state, scenario, 60)) {
            return;
        }
        const auto contact = withContact ? StartContact(scenario) : nullptr;
        Desktop desktop;
        if ((withContact && !contact) || !desktop.Start()) {
            state.SkipWithError("the contact or the display did not start");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto client = StartClient(scenario, signIn);
        if (!WaitWhileRunning(
                *client,
                [&] {
                    desktop.Poll();
                    return shown(*desktop.screen);
                },
                std::chrono::milliseconds(1))) {
            state.SkipWithError("the window did not show");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    Median(state, name, times, aimMs);
}

void BM_StartToSignInPainted(benchmark::State& state) {
    TimeStarts(
        state, false, false, [](ShownWindows& screen) { return screen.Painted(kSignedOutTitle); }, "sign_in_painted",
        500);
}
BENCHMARK(BM_StartToSignInPainted)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartToContactsFilled(benchmark::State& state) {
    TimeStarts(
        state, true, true, [](ShownWindows& screen) { return screen.ShowsGreen(kSignedInTitle); }, "contacts_filled",
        1000);
}
BENCHMARK(BM_StartToContactsFilled)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr double kSignInAimMs = 300;

// The sign-in alone, from the program's start to its link with the supernode, each time with a service and folders
// of its own; the median of the runs is printed with its aim.
void BM_SignIn(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        Scenario scenario;
        if (!ServiceStarted(state, scenario, 60)) {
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
    Median(state, "signin", times, kSignInAimMs);
}
BENCHMARK(BM_SignIn)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    for (const AimedResult& result : g_results) {
        std::printf("%s: %.2f %s, aim < %.1f: %s\n", result.name.c_str(), result.value, result.unit, result.aim,
                    result.value < result.aim ? "met" : "NOT met");
    }
    for (const std::string& check : g_checks) {
        std::printf("%s\n", check.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
