#pragma once

#include <optional>
#include <string_view>

#include "platform/kernel/Types.h"

namespace plat {

// The value of styles written as names joined by "|" ("WS_CHILD | WS_TABSTOP"); empty for an unknown name.
std::optional<DWORD> ParseStyleNames(std::string_view names);

}  // namespace plat
