#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/kernel/Time.h"

// Short texts for durations and ages: "2 hours 5 minutes", "1 day", "Less than 1 minute", and "... ago" for an
// age. At most two parts, the second of the next smaller unit, and only when it reaches two of that unit. The
// English words can be replaced by localised ones (the recents tab does); calls on one clock must not overlap
// with such a change.
class CucooClock {
public:
    CucooClock();

    // A threshold of 0 replaces the text for short durations; any other the name of the unit entry with exactly
    // that threshold (60 minute, 120 minutes, 3600 hour, 7200 hours, 86400 day, 172800 days). False when no entry
    // has it.
    bool SetUnitName(std::uint64_t threshold, std::wstring name);
    void SetSuffix(std::wstring suffix);

    // With `singleUnit`, only the largest unit: 7320 s gives "2 hours" rather than "2 hours 2 minutes".
    std::wstring FormatDuration(std::uint64_t seconds, bool singleUnit) const;
    // The time from `moment` (UTC) until now, in whole seconds (0 for a moment in the future), followed by a blank
    // and the suffix unless that is empty.
    std::wstring FormatElapsedSince(plat::FILETIME moment, bool singleUnit) const;

private:
    struct Unit {
        std::uint64_t threshold;
        std::uint64_t seconds;
        std::wstring name;
    };

    std::array<Unit, 6> m_units;
    std::wstring m_lessThanMinute;
    std::wstring m_suffix;
};
