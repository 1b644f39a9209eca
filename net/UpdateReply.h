#pragma once

#include <json/value.h>

#include <string_view>

namespace net {

// The update service's reply: a non-empty JSON object with the text members "version" and "url" ("signature" and
// "note" are taken as they are). Null for anything else.
Json::Value ParseUpdateReply(std::string_view text);

}  // namespace net
