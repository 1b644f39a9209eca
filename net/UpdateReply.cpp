/*
 * Accepts an update reply whole or returns a null value.
 */
#include "net/UpdateReply.h"

#include "platform/system/Json.h"

Json::Value net::ParseUpdateReply(std::string_view text) {
    Json::Value reply;
    // The object test must precede the lookups, since JsonCpp does not allow access by name on
    // arrays or strings.
    if (!plat::ParseJson(text, reply, nullptr, plat::JsonSyntax::kStrict) || !reply.isObject() || reply.empty() ||
        !reply["version"].isString() || !reply["url"].isString()) {
        return Json::Value();
    }
    return reply;
}
