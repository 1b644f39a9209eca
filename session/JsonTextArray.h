#pragma once

#include <string>
#include <vector>

namespace session {

// A JSON array of strings, each written with the program's one escaping of string values; no white space.
std::string JsonTextArray(const std::vector<std::string>& texts);

}  // namespace session
