#include "bench/ProcessUsage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::filesystem::path ProcFolder(pid_t pid) {
    return std::filesystem::path("/proc") / std::to_string(pid);
}

// The number after `name` in a status file of /proc; 0 when it has none.
long long StatusValue(const std::filesystem::path& status, const std::string& name) {
    std::ifstream file(status);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stoll(line.substr(name.size()));
        }
    }
    return 0;
}

// User and system time from the stat file, in clock ticks; the command name may hold blanks, so the fields are
// counted from its closing parenthesis.
double CpuMilliseconds(pid_t pid) {
    std::ifstream file(ProcFolder(pid) / "stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    // The state is field 3; utime and stime are fields 14 and 15.
    for (int skipped = 3; skipped < 14; ++skipped) {
        fields >> field;
    }
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

ProcessUsage ProcessUsage::Of(pid_t pid) {
    ProcessUsage usage;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(ProcFolder(pid) / "task", error)) {
        usage.threadWakeups[static_cast<pid_t>(std::stol(task.path().filename().string()))] =
            StatusValue(task.path() / "status", "voluntary_ctxt_switches:");
    }
    usage.residentKb = StatusValue(ProcFolder(pid) / "status", "VmRSS:");
    usage.cpuMs = CpuMilliseconds(pid);
    return usage;
}

UsageRate UsageRate::Between(const ProcessUsage& before, const ProcessUsage& after, double seconds) {
    long long wakeups = 0;
    for (const auto& [thread, count] : after.threadWakeups) {
        const auto earlier = before.threadWakeups.find(thread);
        wakeups += count - (earlier == before.threadWakeups.end() ? 0 : earlier->second);
    }
    return {(after.cpuMs - before.cpuMs) / seconds / 10.0, static_cast<double>(wakeups) / seconds,
            static_cast<double>(after.residentKb) / 1024.0};
}
