/*
 * Gathers one code per posted job and gives a single result with the last one due.
 */
#include "ui/contacts/adhoc/JobReports.h"

#include <algorithm>

namespace WIZARDS {

void JobReports::Expect(int count) {
    m_codes.assign(static_cast<std::size_t>(std::max(count, 0)), std::nullopt);
    // With a count of zero or less nothing is awaited, and Take ignores every report.
    m_done = m_codes.empty();
}

std::optional<int> JobReports::Take(int job, int code) {
    if (m_done || job < 0 || static_cast<std::size_t>(job) >= m_codes.size() || m_codes[job]) {
        return std::nullopt;
    }
    m_codes[job] = code;
    if (std::ranges::any_of(m_codes, [](const auto& reported) { return !reported; })) {
        return std::nullopt;
    }
    m_done = true;
    // Posting order decides, not arrival: codes 0, 5, 3 give 5 even when the 3 came in first.
    const auto failed = std::ranges::find_if(m_codes, [](const auto& reported) { return *reported != 0; });
    return failed == m_codes.end() ? 0 : **failed;
}

}  // namespace WIZARDS
