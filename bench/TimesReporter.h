#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints the runs as the console does and keeps each run's time per iteration by name, so that a benchmark program
// can print the ratios of its runs after them.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the run `name`; 0 when it did not run.
    double TimeOf(const std::string& name) const {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0 : found->second;
    }

    // "ours vs raw: " and the ratio of the two runs' times, when the raw one ran.
    void PrintRatio(const std::string& ours, const std::string& raw) const {
        if (const double base = TimeOf(raw); base > 0) {
            std::printf("%s vs %s: %.2f\n", ours.c_str(), raw.c_str(), TimeOf(ours) / base);
        }
    }

private:
    std::map<std::string, double> m_times;
};
