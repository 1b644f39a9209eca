/*
 * Turns the JSON answer to "logon_init" into a LogonInitReply; a non-empty cookie decides success,
 * and the error text is read only without one.
 */
#include "session/LogonInitReply.h"

#include <algorithm>

#include "foundation/JsonRead.h"
#include "session/SigninErrorCodes.h"

namespace {

constexpr std::int32_t kMinimumKeyBits = 512;

}  // namespace

LogonInitReply LogonInitReply::Read(const Json::Value& reply) {
    LogonInitReply read;
    const Json::Value& cookie = reply["logon_cookie"];
    // With neither a cookie nor an error text, the result keeps its default, kRefused.
    if (foundation::IsNonEmptyJsonText(cookie)) {
        read.cookie = cookie.asString();
        read.result = 0;
    } else if (reply["error"].isString()) {
        read.errorText = reply["error"].asString();
        read.result = session::LogonInitErrorCode(read.errorText);
    }
    if (const Json::Value& v = reply["v"]; v.isInt() && foundation::IsJsonInteger(v)) {
        read.v = v.asInt() == 0 ? 1 : v.asInt();
    }
    read.tls = JsonReadBool(reply["tls"], false);
    if (const Json::Value& rsa = reply["rsa"]; rsa.isInt() && foundation::IsJsonInteger(rsa)) {
        // A smaller or negative size is raised: 256 becomes 512, while 2048 stays.
        read.rsa = std::max(rsa.asInt(), kMinimumKeyBits);
    }
    return read;
}
