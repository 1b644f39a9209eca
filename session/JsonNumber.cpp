#include "session/JsonNumber.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "contacts/JsonValues.h"

namespace session {

int ClampedInt(const Json::Value& value) {
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    std::int64_t number = 0;
    BUDDY_::ReadTruncatedInt64(value, number);
    return static_cast<int>(
        std::clamp<std::int64_t>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace session
