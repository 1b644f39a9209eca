#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CucooClock;
struct HistoryStatistics;

namespace NAdvOpt {

constexpr std::uint32_t kFewestHistoryHours = 1;
constexpr std::uint32_t kMostHistoryHours = 100;

// The hours a typed text stands for: its first 32 characters read as a decimal number, saturating so that a long
// number does not wrap into a small one; no number or 0 counts as 1, anything above 100 as 100.
std::uint32_t HoursFromText(std::wstring_view text);
// One step of the up-down from `hours`: up while below 100, down while above 1.
std::uint32_t SteppedHours(std::uint32_t hours, int delta);

// What the history page shows of its store's statistics.
struct StatisticsTexts {
    std::wstring records;
    std::wstring storedVoice;   // "--" without a whole second of voice
    std::wstring defragmented;  // the local date of the last defragmentation, "n/a" for none
};

// The texts of `statistics`; the stored voice's duration in the clock's words with every unit.
StatisticsTexts DescribeStatistics(const HistoryStatistics& statistics, const CucooClock& clock);

}  // namespace NAdvOpt
