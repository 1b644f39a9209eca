/*
 * Turns the JSON reply about a channel's administrators into a result code and, separately, into
 * changes to the channel.
 */
#include "commands/AdminsReply.h"

#include "contacts/CChannel.h"
#include "contacts/CChannelAdmins.h"
#include "foundation/vocabulary/TextConvert.h"

namespace commands {
namespace {

constexpr int kFailed = 1;
constexpr int kNoPermission = 25;

}  // namespace

int AdminsReplyCode(const Json::Value& reply) {
    // Looking up a key in an array or a plain value is an error in JsonCpp, so such a reply takes
    // the null value and yields 0.
    const Json::Value& error = reply.isObject() ? reply["error"] : Json::Value::nullSingleton();
    if (!error.isString() || error.asString().empty()) {
        return 0;
    }
    return error.asString() == "no permission" ? kNoPermission : kFailed;
}

void ApplyAdminsReply(const Json::Value& reply, BUDDY_::CChannel& channel) {
    if (!reply.isObject()) {
        return;
    }
    if (const Json::Value& owner = reply["owner"]; owner.isString()) {
        channel.SetOwnerName(Utf8ToWide(owner.asString()));
    }
    if (const auto admins = channel.GetAdmins()) {
        admins->ReadJson(reply);
    }
}

}  // namespace commands
