#pragma once

#include <json/value.h>

#include <cstdint>

// Tolerant readers of one JSON value with a default, for settings and protocol members that different writers
// have sent as numbers, booleans or texts. A real number never counts as an integer. None of them throws.

// A bool as it is; an integer: with default true every non-zero one is true, with default false only 1; a
// non-empty text: with default true everything but "false" (any case) is true, with default false only "true".
bool JsonReadBool(const Json::Value& value, bool defaultValue);

// An integer when it is not negative and fits 32 bits; a non-empty text as the unsigned decimal number its leading
// digits make (0 without digits; values beyond the range give the largest).
std::uint32_t JsonReadUInt(const Json::Value& value, std::uint32_t defaultValue);

// An integer when it fits a signed 32-bit number; a non-empty text as the decimal number made by leading blanks,
// an optional sign and digits (0 without digits; values beyond the range give the nearest end).
std::int32_t JsonReadInt(const Json::Value& value, std::int32_t defaultValue);

namespace foundation {

// An integer of the document: a real number never counts, even a whole one.
bool IsJsonInteger(const Json::Value& value);
// A string that is not empty.
bool IsNonEmptyJsonText(const Json::Value& value);

}  // namespace foundation
