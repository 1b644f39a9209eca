#pragma once

#include <json/value.h>

#include <string>

namespace session {

// A text member of a received command; empty when it is missing or of another type.
std::string TextMember(const Json::Value& command, const char* name);

}  // namespace session
