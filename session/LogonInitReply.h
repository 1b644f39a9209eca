#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Crypt {
class CRsa;
}

// What a login server answered to "logon_init": the cookie that the logon proves the password with, or the
// refusal, and how the logon is to proceed.
struct LogonInitReply {
    static constexpr int kRefused = 7;

    // Reads a reply object, outside input: members of another type keep their defaults.
    static LogonInitReply Read(const Json::Value& reply);

    // The key the logon enciphers for on a plain connection; set after a good reply.
    std::shared_ptr<Crypt::CRsa> loginServerKey;
    std::string cookie;
    std::string errorText;
    // The protocol version of the logon; 0 counts as 1.
    std::int32_t v = 1;
    // The size of the client's key pair; never below 512.
    std::int32_t rsa = 512;
    // 0 when the reply has a cookie.
    std::int32_t result = kRefused;
    bool tls = false;
};
