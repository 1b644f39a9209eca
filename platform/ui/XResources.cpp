/*
 * Finds the DPI setting in the text of the X resources, walking it line by line through views,
 * without copying. A later match replaces an earlier one and only the last value is parsed, so a
 * malformed last entry gives nothing even after a good one.
 */
#include "platform/ui/XResources.h"

#include <cmath>

namespace plat::detail {
namespace {

constexpr std::string_view kDpiName = "Xft.dpi";
constexpr std::size_t kMostDigits = 12;  // more is no DPI, and would only risk overflow

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // Dropping a carriage return here lets "96\r", from a line ending in CR LF, parse as 96.
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A decimal number: digits, optionally a point and more digits, nothing else.
std::optional<double> Decimal(std::string_view text) {
    if (text.empty() || text.size() > kMostDigits) {
        return std::nullopt;
    }
    double value = 0;
    // "96.5" goes 9, 96, then the point sets the weight to 0.1 and 5 adds 0.5. A second point
    // finds a weight already set and is refused; a lone "." fails for want of digits.
    double scale = 0;  // 0 before the point, then the weight of the next digit
    bool digits = false;
    for (char c : text) {
        if (c == '.' && scale == 0) {
            scale = 0.1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else {
            return std::nullopt;
        }
    }
    return digits ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

std::optional<int> XftDpi(std::string_view resources) {
    std::optional<std::string_view> value;
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        const std::string_view line = Trimmed(resources.substr(0, end));
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const auto colon = line.find(':');
        if (line.empty() || line.front() == '!' || colon == std::string_view::npos) {
            continue;
        }
        if (Trimmed(line.substr(0, colon)) == kDpiName) {
            value = Trimmed(line.substr(colon + 1));
        }
    }
    const std::optional<double> dpi = value ? Decimal(*value) : std::nullopt;
    // The range is checked before rounding, so 0.6 is refused rather than becoming 1.
    if (!dpi || *dpi < 1 || *dpi > kMostXftDpi) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(*dpi));
}

}  // namespace plat::detail
