/*
 * Reads a single JSON value as a bool or a 32-bit number and falls back to the caller's default.
 * The readers look at the stored type first, then at non-empty text; nulls, reals, arrays, objects
 * and empty strings end at the default. Both number readers leave the digits of a text to
 * LeadingDigits. Integers and texts differ at the edges: an integer out of range gives the
 * default, while a text out of range is clamped.
 */
#include "foundation/JsonRead.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "foundation/vocabulary/AsciiText.h"

namespace {

// Accumulates the decimal digits at the start of `text`, stopping at the first other character; `limit` caps the
// magnitude.
std::uint64_t LeadingDigits(std::string_view text, std::uint64_t limit) {
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Capping after each digit keeps the sum from wrapping however long the text is: with a
        // limit of 4294967295, "4294967296" reaches 429496729 * 10 + 6 and is cut back to the
        // limit, where further digits leave it.
        number = std::min(number * 10 + static_cast<std::uint64_t>(c - '0'), limit);
    }
    return number;
}

}  // namespace

bool foundation::IsJsonInteger(const Json::Value& value) {
    // The stored type is compared because JsonCpp's isInt() also accepts a whole real such as 3.0.
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

bool foundation::IsNonEmptyJsonText(const Json::Value& value) {
    return value.isString() && value.asString() != "";
}

bool JsonReadBool(const Json::Value& value, bool defaultValue) {
    if (value.isBool()) {
        return value.asBool();
    }
    if (foundation::IsJsonInteger(value)) {
        // Signed and unsigned values go through their own accessors, since JsonCpp throws when
        // asLargestInt() meets an unsigned value beyond the signed range or asLargestUInt() a
        // negative one.
        const bool isOne = value.type() == Json::intValue ? value.asLargestInt() == 1 : value.asLargestUInt() == 1;
        const bool isZero = value.type() == Json::intValue ? value.asLargestInt() == 0 : value.asLargestUInt() == 0;
        // Integers other than 0 and 1 thus give back the default: 2 is true with default true and
        // false with default false.
        return defaultValue ? !isZero : isOne;
    }
    if (foundation::IsNonEmptyJsonText(value)) {
        const std::string text = value.asString();
        return defaultValue ? !foundation::EqualsAsciiNoCase(text, "false")
                            : foundation::EqualsAsciiNoCase(text, "true");
    }
    return defaultValue;
}

std::uint32_t JsonReadUInt(const Json::Value& value, std::uint32_t defaultValue) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (foundation::IsJsonInteger(value)) {
        if (value.type() == Json::intValue) {
            const auto number = value.asLargestInt();
            return number >= 0 && number <= static_cast<Json::LargestInt>(kMax) ? static_cast<std::uint32_t>(number)
                                                                                : defaultValue;
        }
        const auto number = value.asLargestUInt();
        return number <= kMax ? static_cast<std::uint32_t>(number) : defaultValue;
    }
    if (foundation::IsNonEmptyJsonText(value)) {
        // Unlike JsonReadInt, this skips neither blanks nor a sign: "12px" gives 12, but " 12" and
        // "-5" give 0, not the default.
        return static_cast<std::uint32_t>(LeadingDigits(value.asString(), kMax));
    }
    return defaultValue;
}

std::int32_t JsonReadInt(const Json::Value& value, std::int32_t defaultValue) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (foundation::IsJsonInteger(value)) {
        if (value.type() == Json::intValue) {
            const auto number = value.asLargestInt();
            return number >= kMin && number <= kMax ? static_cast<std::int32_t>(number) : defaultValue;
        }
        const auto number = value.asLargestUInt();
        return number <= static_cast<std::uint64_t>(kMax) ? static_cast<std::int32_t>(number) : defaultValue;
    }
    if (!foundation::IsNonEmptyJsonText(value)) {
        return defaultValue;
    }
    // The string needs a name of its own because `rest` is only a view into it.
    const std::string text = value.asString();
    std::string_view rest(text);
    // std::isspace is undefined for negative values, which a plain char above 0x7F can be, hence
    // the cast.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) {
        rest.remove_prefix(1);
    }
    const bool negative = !rest.empty() && rest.front() == '-';
    // Just one sign is taken off, so "--5" stops at the second one and gives 0.
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        rest.remove_prefix(1);
    }
    // The limit is 2147483648, one above kMax, so that "-2147483648" can be reached; a positive
    // text is cut to 2147483647 afterwards.
    const auto magnitude = static_cast<std::int64_t>(LeadingDigits(rest, static_cast<std::uint64_t>(-kMin)));
    return static_cast<std::int32_t>(negative ? -magnitude : std::min(magnitude, kMax));
}
