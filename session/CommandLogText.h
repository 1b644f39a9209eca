#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>

class CNetworkLocation;

namespace session {

// What a log line tells of a received command: its name and size, never its body, since logs travel in problem
// reports. "push (120 bytes)".
std::wstring CommandLogText(const Json::Value& command, std::size_t length);
// The same of a request body the client sends.
std::wstring RequestLogText(std::string_view body);
// How a log line names a location: "UDP a.b.c.d:port rank", "TCP ...".
std::wstring LocationLogText(const CNetworkLocation& location);

}  // namespace session
