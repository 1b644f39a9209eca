/*
 * Converts a JSON value to a 32-bit number by clamping, through one template shared by the signed
 * and unsigned forms.
 */
#include "session/JsonNumber.h"

#include <algorithm>
#include <limits>

namespace session {
namespace {

template <class T>
T Clamped(const Json::Value& value) {
    constexpr T kLowest = std::numeric_limits<T>::min();
    constexpr T kHighest = std::numeric_limits<T>::max();
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    if (value.isInt64()) {
        // 5000000000 becomes 2147483647 as int, and -5 becomes 0 as unsigned.
        return static_cast<T>(std::clamp<std::int64_t>(value.asInt64(), kLowest, kHighest));
    }
    // Only values above the signed 64-bit range get here, which exceed the maximum of either
    // target type.
    if (value.isUInt64()) {
        return kHighest;
    }
    if (value.isDouble()) {
        // Clamping comes before the cast because casting an out-of-range double is undefined
        // behaviour.
        return static_cast<T>(std::clamp(value.asDouble(), double{kLowest}, double{kHighest}));
    }
    return 0;
}

}  // namespace

int ClampedInt(const Json::Value& value) {
    return Clamped<int>(value);
}

std::uint32_t ClampedUInt(const Json::Value& value) {
    return Clamped<std::uint32_t>(value);
}

}  // namespace session
