/*
 * Turns version text into a list of numbers and back, and orders two such lists. Both parsers end
 * in the narrow one, which is the only place that interprets text; comparison and formatting work
 * on the stored numbers alone. Numbers are kept as read, trailing zeros included, so two versions
 * can compare equal and still format differently.
 */
#include "net/CVersion.h"

#include <algorithm>
#include <limits>

#include "foundation/vocabulary/TextConvert.h"

CVersion CVersion::Parse(std::string_view text) {
    CVersion version;
    if (text.empty()) {
        return version;
    }
    for (;;) {
        std::uint32_t number = 0;
        std::size_t i = 0;
        // Digits are taken up to the first other character, so "1.2b.3" gives 1, 2, 3.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            const auto digit = static_cast<std::uint32_t>(text[i] - '0');
            // The test runs before the multiplication, so the product cannot wrap. 4294967295
            // still fits, while a last digit of 6 makes the limit 429496728, below the 429496729
            // read so far, and the value sticks at the maximum.
            number = number > (std::numeric_limits<std::uint32_t>::max() - digit) / 10
                         ? std::numeric_limits<std::uint32_t>::max()
                         : number * 10 + digit;
        }
        version.m_numbers.push_back(number);
        const std::size_t dot = text.find('.', i);
        if (dot == std::string_view::npos) {
            return version;
        }
        // After a trailing dot the rest is empty, and the next round still stores a 0: "2." gives
        // 2, 0.
        text.remove_prefix(dot + 1);
    }
}

CVersion CVersion::Parse(std::wstring_view text) {
    return Parse(WideToUtf8(text));
}

std::string CVersion::Format() const {
    std::string text;
    for (const std::uint32_t number : m_numbers) {
        if (!text.empty()) {
            text += '.';
        }
        text += std::to_string(number);
    }
    return text;
}

std::strong_ordering CVersion::operator<=>(const CVersion& other) const {
    const std::size_t length = std::max(m_numbers.size(), other.m_numbers.size());
    for (std::size_t i = 0; i < length; ++i) {
        // The shorter list is padded with 0, so an empty version equals "0".
        const std::uint32_t mine = i < m_numbers.size() ? m_numbers[i] : 0;
        const std::uint32_t theirs = i < other.m_numbers.size() ? other.m_numbers[i] : 0;
        if (mine != theirs) {
            return mine <=> theirs;
        }
    }
    return std::strong_ordering::equal;
}
