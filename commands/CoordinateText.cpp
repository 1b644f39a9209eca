#include "commands/CoordinateText.h"

#include <charconv>
#include <cstdlib>

namespace commands {

namespace {

constexpr int kDigits = 12;

}  // namespace

std::string CoordinateText(double value) {
    // Scientific form with 11 decimals gives the 12 rounded digits and the exponent, free of the locale.
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, kDigits - 1);
    if (error != std::errc()) {
        return {};
    }
    const std::string scientific(buffer, end);
    const std::size_t mark = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (std::size_t at = negative ? 1 : 0; at < mark; ++at) {
        if (scientific[at] != '.') {
            digits += scientific[at];
        }
    }
    // The decimal point's place among the digits; zero is written as a value below 1.
    const int point = value == 0 ? 0 : std::atoi(scientific.c_str() + mark + 1) + 1;
    std::string text = negative ? "-" : "";
    if (point <= 0) {
        text.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    } else if (point >= kDigits) {
        text.append(digits).append(static_cast<std::size_t>(point - kDigits), '0');
    } else {
        text.append(digits, 0, static_cast<std::size_t>(point))
            .append(".")
            .append(digits, static_cast<std::size_t>(point));
    }
    return text;
}

}  // namespace commands
