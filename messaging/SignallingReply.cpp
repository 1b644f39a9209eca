/*
 * Turns a recipient's JSON reply into a plain record, tolerating missing or mistyped members. The
 * message id is read before the status, so a refusal can carry one too.
 */
#include "messaging/SignallingReply.h"

#include "foundation/vocabulary/CaseFold.h"

namespace MESSAGING {

namespace {

// Tests the stored type, because JsonCpp's isUInt64 and isInt64 also accept a real such as 5.0.
bool IsInteger(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

}  // namespace

SignallingReply ReadSignallingReply(const Json::Value& reply) {
    SignallingReply read;
    // Must come first: JsonCpp's lookup by member name fails on an array or a string.
    if (!reply.isObject()) {
        read.error = "rejected";
        return read;
    }
    // A negative or fractional number names no message.
    if (const Json::Value& id = reply["message_id"]; IsInteger(id) && id.isUInt64()) {
        read.messageId = std::to_string(id.asUInt64());
    }
    const Json::Value& status = reply["status"];
    if (status.isString() && IsEqualNoCaseA(status.asString(), "success")) {
        read.accepted = true;
        return read;
    }
    const Json::Value& text = reply["error"];
    // A refusal always has some text: a missing, empty or non-string "error" becomes "rejected".
    read.error = text.isString() && !text.asString().empty() ? text.asString() : std::string("rejected");
    if (const Json::Value& stamp = reply["timestamp"]; IsInteger(stamp) && stamp.isInt64()) {
        read.hasTimestamp = true;
        read.timestamp = stamp.asInt64();
    }
    return read;
}

}  // namespace MESSAGING
