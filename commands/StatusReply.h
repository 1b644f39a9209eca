#pragma once

#include <json/value.h>

#include <optional>
#include <string>

// What a supernode's reply to a contact or channel command says: the code of its "status" text ("success" 0, the
// known error texts in any letter case 4, 22 and 25, any other text 1) and the media key it hands out. A reply
// without a "status" text tells nothing and counts as a failure.
struct StatusReply {
    static StatusReply Read(const Json::Value& reply);

    bool hasStatus = false;
    std::string status;
    int code = 1;
    // "mkey", when it is a text.
    std::optional<std::string> mediaKey;
};
