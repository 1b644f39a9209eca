/*
 * Turns typed hours, up-down steps and store statistics into what the history page holds and
 * shows. Typing and stepping share the limits 1 and 100, while the statistics become ready texts
 * with a placeholder where there is no value.
 */
#include "ui/dialogs/options/HistoryOptionTexts.h"

#include <algorithm>

#include "foundation/Clocks.h"
#include "foundation/CucooClock.h"
#include "history/CHistoryItemStorage.h"
#include "platform/system/DateTimeFormat.h"
#include "ui/dialogs/options/ProxyServerText.h"

namespace NAdvOpt {

namespace {

constexpr std::size_t kHoursTextLimit = 32;

// Takes seconds since 1970 and gives the date in local time; a failed conversion gives an empty
// text.
std::wstring DateText(std::uint64_t unixSeconds) {
    plat::SYSTEMTIME local{};
    const plat::FILETIME time = UnixTimeToFileTime(static_cast<std::int64_t>(unixSeconds));
    if (!plat::FileTimeToLocalSystemTime(time, &local)) {
        return {};
    }
    return plat::GetShortDateText(local);
}

}  // namespace

std::uint32_t HoursFromText(std::wstring_view text) {
    const std::uint32_t typed = ReadNumberText(std::wstring(text.substr(0, kHoursTextLimit)));
    return std::clamp(typed, kFewestHistoryHours, kMostHistoryHours);
}

// Moves by one hour whatever the size of `delta`; at a limit the hours stay as they are.
std::uint32_t SteppedHours(std::uint32_t hours, int delta) {
    if (delta > 0 && hours < kMostHistoryHours) {
        return hours + 1;
    }
    if (delta < 0 && hours > kFewestHistoryHours) {
        return hours - 1;
    }
    return hours;
}

StatisticsTexts DescribeStatistics(const HistoryStatistics& statistics, const CucooClock& clock) {
    StatisticsTexts texts;
    texts.records = std::to_wstring(statistics.RecordCount);
    // The total is in milliseconds and the division drops the rest: 999 gives 0 and so "--", 1500
    // gives 1 second.
    const std::uint64_t seconds = statistics.TotalDuration / 1000;
    texts.storedVoice = seconds == 0 ? L"--" : clock.FormatDuration(seconds, false);
    texts.defragmented = statistics.LastMaintenance == 0 ? L"n/a" : DateText(statistics.LastMaintenance);
    return texts;
}

}  // namespace NAdvOpt
