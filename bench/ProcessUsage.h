#pragma once

#include <sys/types.h>

#include <map>

// What a running process has used so far, thread by thread, as the scheduler accounts it in /proc: each thread's
// CPU time in nanoseconds (schedstat, not the clock ticks of 10 ms that stat gives), its voluntary context switches
// (each one a sleep ended by a wake-up) and its involuntary ones (each one a preemption), and the process's resident
// memory.
struct ProcessUsage {
    struct Thread {
        long long cpuNs = 0;
        long long voluntary = 0;
        long long involuntary = 0;
    };
    std::map<pid_t, Thread> threads;
    long long residentKb = 0;

    // Empty when the process cannot be read.
    static ProcessUsage Of(pid_t pid);
};

// The use of one process over a window of real time, per second of it.
struct UsageRate {
    double cpuPercent = 0;
    double voluntaryPerSecond = 0;
    double involuntaryPerSecond = 0;
    // At the window's end.
    double residentMb = 0;

    // A thread counts from `before`, or from its start when it came later; what a thread that ended in between used
    // is lost with it, so that its earlier figures are not taken off.
    static UsageRate Between(const ProcessUsage& before, const ProcessUsage& after, double seconds);
};
