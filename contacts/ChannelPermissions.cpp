/*
 * Maps permission words to numbers, testing the type first because asString would turn a number or
 * boolean into text instead of rejecting it.
 */
#include "contacts/ChannelPermissions.h"

#include <string>

namespace BUDDY_ {

int ImagePermissionOf(const Json::Value& value) {
    if (!value.isString()) {
        return 0;
    }
    const std::string text = value.asString();
    if (text == "premod") {
        return 3;
    }
    if (text == "admin") {
        return 4;
    }
    return text == "open" ? 2 : 1;
}

int TextPermissionOf(const Json::Value& value) {
    if (!value.isString()) {
        return 0;
    }
    const std::string text = value.asString();
    if (text == "admin") {
        return 4;
    }
    // "premod" has no case here and gives 1, where ImagePermissionOf gives 3.
    return text == "open" ? 2 : 1;
}

}  // namespace BUDDY_
