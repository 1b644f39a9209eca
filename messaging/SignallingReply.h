#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace MESSAGING {

// What a recipient's reply to a voice announcement or end says.
struct SignallingReply {
    bool accepted = false;
    // A refusal's "error", or "rejected" for a reply that neither accepts nor names an error.
    std::string error;
    // The "message_id" the recipient gave, when it is decimal digits; else empty.
    std::string messageId;
    // A refusal's "timestamp", when it is an integer.
    bool hasTimestamp = false;
    std::int64_t timestamp = 0;
};

// Reads a reply: only a "status" of "success", in any letter case, accepts.
SignallingReply ReadSignallingReply(const Json::Value& reply);

}  // namespace MESSAGING
