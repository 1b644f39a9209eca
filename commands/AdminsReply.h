#pragma once

#include <json/value.h>

namespace BUDDY_ {
class CChannel;
}

// The load server's reply to the request for a channel's administrators.
namespace commands {

// 0 without an "error" text or with an empty one; 25 for exactly "no permission" (letter case counts here); 1 for
// any other error text.
int AdminsReplyCode(const Json::Value& reply);
// A successful reply's values: a text "owner" becomes the channel's owner user, and the channel's administrators
// record, while somebody holds one, reads the whole reply.
void ApplyAdminsReply(const Json::Value& reply, BUDDY_::CChannel& channel);

}  // namespace commands
