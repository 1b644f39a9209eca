/*
 * Words time-outs for display and keeps the offered values sorted and free of duplicates.
 */
#include "ui/dialogs/options/BalancedIntervals.h"

#include <algorithm>

namespace NAdvOpt {

std::wstring IntervalText(unsigned seconds, const IntervalWords& words) {
    const unsigned m = seconds >= 60 ? seconds / 60 : 0;
    const unsigned s = seconds >= 60 ? seconds % 60 : seconds;
    std::wstring text;
    if (m > 1) {
        text += std::to_wstring(m) + L" " + words.minutes + L" ";
    } else if (m == 1) {
        text += L"1 " + words.minute + L" ";
    }
    // Zero is still written, as "0 seconds ", but 120 has no seconds part.
    if (s != 0 || m == 0) {
        text += std::to_wstring(s) + L" " + words.seconds + L" ";
    }
    // Testing the minutes keeps 75 seconds from being marked.
    if (s == 15 && m == 0) {
        text += L"(" + words.defaultWord + L")";
    }
    return text;
}

std::size_t BalancedIntervals::Place(unsigned seconds, bool& added) {
    const auto found = std::lower_bound(m_values.begin(), m_values.end(), seconds);
    added = found == m_values.end() || *found != seconds;
    // Taken before the insertion, which invalidates the iterator. Placing 45 gives index 5,
    // between 30 and 60.
    const auto index = static_cast<std::size_t>(found - m_values.begin());
    if (added) {
        m_values.insert(found, seconds);
    }
    return index;
}

}  // namespace NAdvOpt
