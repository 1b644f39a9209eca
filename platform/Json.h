#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace plat {

// Parses one JSON text into `root`, with comments allowed unless refused. Never throws: text the reader cannot
// take, including text nested deeper than its limit, gives false with `root` null and, when asked, the reader's
// message in `errors`.
bool ParseJson(std::string_view text, Json::Value& root, std::string* errors = nullptr, bool allowComments = true);

}  // namespace plat
