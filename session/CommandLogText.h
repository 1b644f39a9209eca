#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

namespace session {

// What a log line tells of a received command: its name and size, never its body, since logs travel in problem
// reports. "push (120 bytes)".
std::wstring CommandLogText(const Json::Value& command, std::size_t length);

}  // namespace session
