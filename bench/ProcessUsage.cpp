/*
 * Reads a process's per-thread scheduler figures and its resident memory from /proc, and turns two
 * such readings into rates. A caller takes one reading, lets some real time pass, takes another
 * and hands both over with the elapsed seconds; threads are matched between the two by their id. A
 * file that cannot be opened counts as zero.
 */
#include "bench/ProcessUsage.h"

#include <filesystem>
#include <fstream>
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
        // Matches only at the start of a line, so "voluntary_ctxt_switches:" does not hit the
        // "nonvoluntary_ctxt_switches:" line.
        if (line.rfind(name, 0) == 0) {
            return std::stoll(line.substr(name.size()));
        }
    }
    return 0;
}

// The first field of a thread's schedstat: the nanoseconds it has run on a CPU.
long long RunNanoseconds(const std::filesystem::path& task) {
    std::ifstream file(task / "schedstat");
    long long nanoseconds = 0;
    file >> nanoseconds;
    return nanoseconds;
}

}  // namespace

ProcessUsage ProcessUsage::Of(pid_t pid) {
    ProcessUsage usage;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator(ProcFolder(pid) / "task", error)) {
        const std::filesystem::path status = task.path() / "status";
        usage.threads[static_cast<pid_t>(std::stol(task.path().filename().string()))] = {
            RunNanoseconds(task.path()), StatusValue(status, "voluntary_ctxt_switches:"),
            StatusValue(status, "nonvoluntary_ctxt_switches:")};
    }
    usage.residentKb = StatusValue(ProcFolder(pid) / "status", "VmRSS:");
    return usage;
}

UsageRate UsageRate::Between(const ProcessUsage& before, const ProcessUsage& after, double seconds) {
    ProcessUsage::Thread used;
    for (const auto& [thread, figures] : after.threads) {
        const auto earlier = before.threads.find(thread);
        const ProcessUsage::Thread start = earlier == before.threads.end() ? ProcessUsage::Thread{} : earlier->second;
        used.cpuNs += figures.cpuNs - start.cpuNs;
        used.voluntary += figures.voluntary - start.voluntary;
        used.involuntary += figures.involuntary - start.involuntary;
    }
    // Threads are summed, so several busy ones can exceed 100: 3e9 ns over 2 seconds is 150
    // percent. `seconds` must not be zero.
    return {static_cast<double>(used.cpuNs) / 1e9 / seconds * 100.0, static_cast<double>(used.voluntary) / seconds,
            static_cast<double>(used.involuntary) / seconds, static_cast<double>(after.residentKb) / 1024.0};
}
