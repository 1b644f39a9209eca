#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace plat {

enum class JsonSyntax {
    // Comments, trailing commas and text after the value are taken, as hand-edited files need.
    kLenient,
    // Plain JSON only: blanks may follow the value, nothing else.
    kStrict,
};

// Parses one JSON text into `root`. Never throws: text the reader cannot take, including text nested deeper than
// its limit, gives false with `root` null and, when asked, the reader's message in `errors`.
bool ParseJson(std::string_view text, Json::Value& root, std::string* errors = nullptr,
               JsonSyntax syntax = JsonSyntax::kLenient);

}  // namespace plat
