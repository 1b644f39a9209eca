#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NAdvOpt {

// The words of an interval's text in the current language.
struct IntervalWords {
    std::wstring defaultWord = L"default";
    std::wstring seconds = L"seconds";
    std::wstring minute = L"minute";
    std::wstring minutes = L"minutes";
};

// The text of `seconds` in minutes and seconds, each part followed by a blank; 15 seconds is marked the default:
// "15 seconds (default)", "2 minutes ", "1 minute 30 seconds ".
std::wstring IntervalText(unsigned seconds, const IntervalWords& words);

// The balanced time-outs the interface page offers, in ascending seconds: the built-in ones and any value loaded
// that is not among them.
class BalancedIntervals {
public:
    BalancedIntervals() = default;

    // Where `seconds` stands in the list, added in order when missing; `added` tells whether it was.
    std::size_t Place(unsigned seconds, bool& added);
    const std::vector<unsigned>& Values() const { return m_values; }

private:
    std::vector<unsigned> m_values{5, 10, 15, 20, 30, 60, 120};
};

}  // namespace NAdvOpt
