/*
 * Sorts a picture server's reply into one of the kinds of PictureReply. The packet is opened
 * first, then its content type decides: the expected type gives the picture, "json" is searched
 * for an error text, and anything else is unexpected.
 */
#include "commands/PictureReply.h"

#include <json/value.h>

#include <span>
#include <string_view>

#include "net/CProtocolParser.h"
#include "platform/system/Json.h"

namespace commands {
namespace {

PictureReply Of(PictureReply::Kind kind) {
    PictureReply reply;
    reply.kind = kind;
    return reply;
}

PictureReply ReadJsonReply(std::span<const std::uint8_t> body) {
    Json::Value parsed;
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    // Text that does not parse and JSON that is no object, such as an array, give the same kind.
    if (!plat::ParseJson(text, parsed, nullptr, plat::JsonSyntax::kStrict) || !parsed.isObject()) {
        return Of(PictureReply::Kind::NotAnObject);
    }
    // The const lookup yields null for a missing "error" instead of adding the member.
    const Json::Value& error = static_cast<const Json::Value&>(parsed)["error"];
    if (!error.isString()) {
        return Of(PictureReply::Kind::Unexpected);
    }
    PictureReply reply = Of(PictureReply::Kind::Error);
    reply.error = error.asString();
    return reply;
}

}  // namespace

PictureReply PictureReply::Read(CProtocolParser& parser, const std::string& expectedType, Crypt::CRsa* keyPair) {
    // Deciphering comes before inflating, and each is skipped when the packet does not call for
    // it. One failure makes the packet unreadable.
    if ((parser.IsEncrypted() && !parser.DecryptContent(keyPair)) || (parser.GetIcl() != 0 && !parser.Inflate())) {
        return Of(Kind::Unreadable);
    }
    const std::string& type = parser.GetContentType();
    const auto body = parser.GetBody();
    if (type == expectedType) {
        if (body.empty()) {
            return Of(Kind::Empty);
        }
        PictureReply reply = Of(Kind::Picture);
        reply.bytes = MakeSharedBytes(body);
        return reply;
    }
    return type == "json" ? ReadJsonReply(body) : Of(Kind::Unexpected);
}

}  // namespace commands
