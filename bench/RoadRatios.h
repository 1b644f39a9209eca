#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What the benchmarks that hold the project's side against a raw side share: interleaved timing with the ratio of
// the medians, and a reporter that prints each ratio beside its aim.

namespace bench {

// The repetitions of an interleaved benchmark: 31, or the number in TALVIK_BENCH_REPETITIONS (fewer under
// callgrind, which counts instructions and needs no more than one).
inline int Repetitions() {
    const char* text = std::getenv("TALVIK_BENCH_REPETITIONS");
    const int repetitions = text != nullptr ? std::atoi(text) : 0;
    return repetitions > 0 ? repetitions : 31;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The times of both sides, one pair per repetition, the side that runs first changing every time so that neither
// always meets a cache the other warmed.
class InterleavedTimes {
public:
    // Runs both sides once; gives the project's time in seconds.
    template <class Ours, class Raw>
    double Measure(Ours&& ours, Raw&& raw) {
        const bool oursFirst = m_ours.size() % 2 == 0;
        const double first = oursFirst ? Time(ours) : Time(raw);
        const double second = oursFirst ? Time(raw) : Time(ours);
        m_ours.push_back(oursFirst ? first : second);
        m_raw.push_back(oursFirst ? second : first);
        return m_ours.back();
    }

    // "ratio": the median of the project's times over the median of the raw ones; "spread": half the range between
    // the quartiles of the repetitions' own ratios.
    void Report(benchmark::State& state) const {
        const double raw = Median(m_raw);
        state.counters["ratio"] = raw > 0 ? Median(m_ours) / raw : 0;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < m_ours.size(); ++i) {
            ratios.push_back(m_raw[i] > 0 ? m_ours[i] / m_raw[i] : 0);
        }
        std::ranges::sort(ratios);
        state.counters["spread"] = ratios.empty() ? 0 : (ratios[ratios.size() * 3 / 4] - ratios[ratios.size() / 4]) / 2;
    }

private:
    template <class Side>
    static double Time(Side& side) {
        const auto start = std::chrono::steady_clock::now();
        side();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::vector<double> m_ours;
    std::vector<double> m_raw;
};

// Prints the runs as the console does, then every run's "ratio" with its spread and, when the name starts with one
// of the aims' prefixes, the aim and whether it is met.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, double>> aims) : m_aims(std::move(aims)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) {
                const auto spread = run.counters.find("spread");
                m_ratios.push_back(
                    {run.benchmark_name(), ratio->second, spread == run.counters.end() ? 0 : spread->second.value});
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Entry& entry : m_ratios) {
            std::printf("%s: ratio %.3f (spread %.3f)", entry.name.c_str(), entry.ratio, entry.spread);
            const auto aim = std::ranges::find_if(
                m_aims, [&entry](const auto& candidate) { return entry.name.starts_with(candidate.first); });
            if (aim != m_aims.end()) {
                std::printf(", aim <= %.2f: %s", aim->second, entry.ratio <= aim->second ? "met" : "NOT met");
            }
            std::printf("\n");
        }
    }

private:
    struct Entry {
        std::string name;
        double ratio;
        double spread;
    };

    std::vector<std::pair<std::string, double>> m_aims;
    std::vector<Entry> m_ratios;
};

}  // namespace bench
