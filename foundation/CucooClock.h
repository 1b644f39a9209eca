#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/Time.h"

// Short texts for durations and ages: "2 hours 5 minutes", "1 day", "Less than 1 minute", and "... ago" for an
// age. At most two parts, the second of the next smaller unit, and only when it reaches two of that unit. The
// English words can be replaced by localised ones (the recents tab does on a language change) while other threads
// format: the words are one record, replaced whole under the clock's lock, and each text is made from one record.
class CucooClock {
public:
    // The unit entries' thresholds: 0 stands for short durations, the others name a unit entry (60 minute, 120
    // minutes, 3600 hour, 7200 hours, 86400 day, 172800 days).
    using UnitNames = std::vector<std::pair<std::uint64_t, std::wstring>>;

    CucooClock();

    // False when no entry has the threshold.
    bool SetUnitName(std::uint64_t threshold, std::wstring name);
    void SetSuffix(std::wstring suffix);
    // The names and the suffix replaced at once; names of thresholds no entry has are left out.
    void SetTexts(const UnitNames& names, std::wstring suffix);

    // With `singleUnit`, only the largest unit: 7320 s gives "2 hours" rather than "2 hours 2 minutes".
    std::wstring FormatDuration(std::uint64_t seconds, bool singleUnit) const;
    // The time from `moment` (UTC) until now, in whole seconds (0 for a moment in the future), followed by a blank
    // and the suffix unless that is empty.
    std::wstring FormatElapsedSince(plat::FILETIME moment, bool singleUnit) const;

private:
    static constexpr std::size_t kUnitCount = 6;

    struct Texts {
        std::array<std::wstring, kUnitCount> units;
        std::wstring lessThanMinute;
        std::wstring suffix;
    };

    std::shared_ptr<const Texts> CurrentTexts() const;
    static bool Rename(Texts& texts, std::uint64_t threshold, std::wstring name);
    static std::wstring Format(const Texts& texts, std::uint64_t seconds, bool singleUnit);

    mutable std::mutex m_lock;
    std::shared_ptr<const Texts> m_texts;
};
