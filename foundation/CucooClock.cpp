/*
 * Turns durations and ages into short texts by walking a unit table from days down to minutes. The
 * words sit in a record that is not changed once published: setters alter a copy and swap the
 * pointer under the lock, while formatters hold the lock only to fetch the pointer. Their shared
 * ownership keeps an old record alive until the text is done.
 */
#include "foundation/CucooClock.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <algorithm>

namespace {

constexpr std::uint64_t kFileTimeTicksPerSecond = 10000000;

struct Unit {
    std::uint64_t threshold;
    std::uint64_t seconds;
};

// Ascending thresholds, singular before plural, in the same order as Texts::units: one index
// serves both arrays, so reordering only one would pair counts with the wrong words.
constexpr std::array<Unit, 6> kUnits{
    {{60, 60}, {120, 60}, {3600, 3600}, {7200, 3600}, {86400, 86400}, {172800, 86400}}};

}  // namespace

CucooClock::CucooClock()
    : m_texts(std::make_shared<const Texts>(
          Texts{{L"minute", L"minutes", L"hour", L"hours", L"day", L"days"}, L"Less than 1 minute", L"ago"})) {}

std::shared_ptr<const CucooClock::Texts> CucooClock::CurrentTexts() const {
    const std::lock_guard guard(m_lock);
    return m_texts;
}

bool CucooClock::Rename(Texts& texts, std::uint64_t threshold, std::wstring name) {
    if (threshold == 0) {
        texts.lessThanMinute = std::move(name);
        return true;
    }
    const auto unit =
        std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) { return u.threshold == threshold; });
    if (unit == kUnits.end()) {
        return false;
    }
    texts.units[static_cast<std::size_t>(unit - kUnits.begin())] = std::move(name);
    return true;
}

bool CucooClock::SetUnitName(std::uint64_t threshold, std::wstring name) {
    const std::lock_guard guard(m_lock);
    auto texts = std::make_shared<Texts>(*m_texts);
    // An unknown threshold returns before the swap, leaving the published record in place.
    if (!Rename(*texts, threshold, std::move(name))) {
        return false;
    }
    m_texts = std::move(texts);
    return true;
}

void CucooClock::SetSuffix(std::wstring suffix) {
    const std::lock_guard guard(m_lock);
    auto texts = std::make_shared<Texts>(*m_texts);
    texts->suffix = std::move(suffix);
    m_texts = std::move(texts);
}

void CucooClock::SetTexts(const UnitNames& names, std::wstring suffix) {
    const std::lock_guard guard(m_lock);
    auto texts = std::make_shared<Texts>(*m_texts);
    for (const auto& [threshold, name] : names) {
        Rename(*texts, threshold, name);
    }
    texts->suffix = std::move(suffix);
    m_texts = std::move(texts);
}

std::wstring CucooClock::FormatDuration(std::uint64_t seconds, bool singleUnit) const {
    return Format(*CurrentTexts(), seconds, singleUnit);
}

std::wstring CucooClock::Format(const Texts& texts, std::uint64_t seconds, bool singleUnit) {
    std::wstring text;
    std::uint64_t firstUnit = 0;
    // For 7500 s the two-hour entry gives 7500 / 3600 = 2 and leaves 300; the one-hour entry is
    // skipped as the same unit, then 300 / 60 adds "5 minutes".
    for (std::size_t index = kUnits.size(); index-- > 0;) {
        const Unit& unit = kUnits[index];
        if (seconds < unit.threshold) {
            // After the first part a remainder below two of the next smaller unit is dropped, never written as one.
            if (unit.seconds < firstUnit) {
                break;
            }
            continue;
        }
        // A singular entry is reached only below its plural's threshold, so the count there is 1.
        const std::uint64_t count = seconds / unit.seconds;
        const bool secondPart = !text.empty();
        text += fmt::format(L"{}{} {}", secondPart ? L" " : L"", count, texts.units[index]);
        if (firstUnit == 0) {
            firstUnit = unit.seconds;
        }
        if (singleUnit || secondPart) {
            break;
        }
        seconds -= count * unit.seconds;
    }
    return text.empty() ? texts.lessThanMinute : text;
}

std::wstring CucooClock::FormatElapsedSince(plat::FILETIME moment, bool singleUnit) const {
    plat::FILETIME now;
    plat::GetSystemTimeAsFileTime(&now);
    // Compared first because the unsigned subtraction would wrap for a future moment.
    const std::uint64_t elapsed = now.value > moment.value ? (now.value - moment.value) / kFileTimeTicksPerSecond : 0;
    // Fetched once, so the units and suffix match even if SetTexts runs meanwhile.
    const auto texts = CurrentTexts();
    std::wstring text = Format(*texts, elapsed, singleUnit);
    if (!texts->suffix.empty()) {
        text += L" " + texts->suffix;
    }
    return text;
}
