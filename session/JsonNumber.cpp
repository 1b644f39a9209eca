#include "session/JsonNumber.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace session {

int ClampedInt(const Json::Value& value) {
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    if (value.isInt64()) {
        return static_cast<int>(std::clamp<std::int64_t>(value.asInt64(), kLowest, kHighest));
    }
    if (value.isUInt64()) {
        return kHighest;
    }
    if (value.isDouble()) {
        return static_cast<int>(std::clamp(value.asDouble(), double{kLowest}, double{kHighest}));
    }
    return 0;
}

}  // namespace session
