#pragma once

#include <json/value.h>

namespace BUDDY_ {

// The permission words of a channel, as the channel information and the status update give them; words compare
// exactly.

// "premod" 3, "admin" 4, "open" 2, any other text 1 (off); 0 for a value that is no text.
int ImagePermissionOf(const Json::Value& value);
// "admin" 4, "open" 2, any other text 1 (off); 0 for a value that is no text.
int TextPermissionOf(const Json::Value& value);

}  // namespace BUDDY_
