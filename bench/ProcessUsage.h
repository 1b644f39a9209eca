#pragma once

#include <sys/types.h>

#include <map>

// What a running process has used so far, as the system accounts it in /proc: the CPU time of all its threads
// (the figures getrusage gives its parent once it has ended), the voluntary context switches of each of its threads
// (each one a sleep ended by a wake-up) and its resident memory.
struct ProcessUsage {
    double cpuMs = 0;
    std::map<pid_t, long long> threadWakeups;
    long long residentKb = 0;

    // Zeros when the process cannot be read.
    static ProcessUsage Of(pid_t pid);
};

// The use of one process over a window of real time, per second of it.
struct UsageRate {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    // At the window's end.
    double residentMb = 0;

    // A thread's wake-ups count from `before`, or from its start when it came later; those of a thread that ended in
    // between are lost with it, so that its earlier ones are not taken off.
    static UsageRate Between(const ProcessUsage& before, const ProcessUsage& after, double seconds);
};
