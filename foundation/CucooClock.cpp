#include "foundation/CucooClock.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <algorithm>

namespace {

constexpr std::uint64_t kFileTimeTicksPerSecond = 10000000;

}  // namespace

CucooClock::CucooClock()
    : m_units{{{60, 60, L"minute"},
               {120, 60, L"minutes"},
               {3600, 3600, L"hour"},
               {7200, 3600, L"hours"},
               {86400, 86400, L"day"},
               {172800, 86400, L"days"}}},
      m_lessThanMinute(L"Less than 1 minute"),
      m_suffix(L"ago") {}

bool CucooClock::SetUnitName(std::uint64_t threshold, std::wstring name) {
    if (threshold == 0) {
        m_lessThanMinute = std::move(name);
        return true;
    }
    const auto unit =
        std::find_if(m_units.rbegin(), m_units.rend(), [threshold](const Unit& u) { return u.threshold == threshold; });
    if (unit == m_units.rend()) {
        return false;
    }
    unit->name = std::move(name);
    return true;
}

void CucooClock::SetSuffix(std::wstring suffix) {
    m_suffix = std::move(suffix);
}

std::wstring CucooClock::FormatDuration(std::uint64_t seconds, bool singleUnit) const {
    std::wstring text;
    std::uint64_t firstUnit = 0;
    for (auto it = m_units.rbegin(); it != m_units.rend(); ++it) {
        const Unit& unit = *it;
        if (seconds < unit.threshold) {
            // After the first part a remainder below two of the next smaller unit is dropped, never written as one.
            if (unit.seconds < firstUnit) {
                break;
            }
            continue;
        }
        const std::uint64_t count = seconds / unit.seconds;
        const bool secondPart = !text.empty();
        text += fmt::format(L"{}{} {}", secondPart ? L" " : L"", count, unit.name);
        if (firstUnit == 0) {
            firstUnit = unit.seconds;
        }
        if (singleUnit || secondPart) {
            break;
        }
        seconds -= count * unit.seconds;
    }
    return text.empty() ? m_lessThanMinute : text;
}

std::wstring CucooClock::FormatElapsedSince(plat::FILETIME moment, bool singleUnit) const {
    plat::FILETIME now;
    plat::GetSystemTimeAsFileTime(&now);
    const std::uint64_t elapsed = now.value > moment.value ? (now.value - moment.value) / kFileTimeTicksPerSecond : 0;
    std::wstring text = FormatDuration(elapsed, singleUnit);
    if (!m_suffix.empty()) {
        text += L" " + m_suffix;
    }
    return text;
}
