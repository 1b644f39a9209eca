/*
 * Turns what the network parser has collected into records that stand on their own, and answers
 * questions about their JSON bodies. TakeMessages steps the parser from packet to packet and has
 * MessageOf copy each finished one; raw datagrams become messages without a parser. BodyOf parses
 * the text anew on every call, and CommandOf and WithCommand build on it, so no parsed form is
 * kept in the message.
 */
#include "tests/support/service/ServiceMessage.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "net/CProtocolParser.h"
#include "net/CRsa.h"

namespace test {
namespace {

ServiceMessage MessageOf(CProtocolParser& parser, int connection, const sockaddr_in& source,
                         const std::shared_ptr<Crypt::CRsa>& bodyKey) {
    ServiceMessage message;
    message.connection = connection;
    message.viaPipe = connection != 0;
    message.source = source;
    // The bytes are copied before DecryptContent and Inflate run on the parser, the body after
    // both.
    const SharedBytes packet = parser.CopyPacket();
    message.bytes.assign(packet->begin(), packet->end());
    message.contentType = parser.GetContentType();
    message.userName = parser.GetUserName();
    message.network = parser.GetNetwork();
    message.cid = parser.GetCid();
    message.rid = parser.GetRid();
    message.route = parser.GetRt();
    message.to = std::string(parser.GetTo());
    message.mid = parser.GetMid();
    message.pid = parser.GetPid();
    message.cmd = parser.GetCmd();
    message.enciphered = parser.IsEncrypted();
    message.opened = message.enciphered && bodyKey && parser.DecryptContent(bodyKey.get());
    message.deflated = parser.GetIcl() != 0;
    // Equal flags mean a plain body (false, false) or an opened one (true, true). An enciphered
    // body that stayed closed (true, false) is still cipher text, so it is not inflated.
    if (message.deflated && message.opened == message.enciphered) {
        parser.Inflate();
    }
    const auto body = parser.GetBody();
    message.body.assign(body.begin(), body.end());
    return message;
}

}  // namespace

bool IsRawDatagram(const std::string& bytes) {
    // "SN" must be the whole datagram and "AL" needs its space: "RL5" and "AL 1" pass, "SN1" and
    // "AL1" do not.
    return bytes == "SN" || bytes.starts_with("RL") || bytes.starts_with("AL ");
}

ServiceMessage RawMessage(const std::string& bytes, const sockaddr_in& source) {
    ServiceMessage message;
    message.source = source;
    message.bytes = bytes;
    message.raw = true;
    return message;
}

std::vector<ServiceMessage> TakeMessages(CProtocolParser& parser, int connection, const sockaddr_in& source,
                                         const std::shared_ptr<Crypt::CRsa>& bodyKey) {
    std::vector<ServiceMessage> messages;
    for (;;) {
        // A failed packet is stepped over without a message: good, failed, good, half gives two
        // messages and leaves the parser on the half.
        if (parser.IsFailed()) {
            if (!parser.NextPacket()) {
                break;
            }
            continue;
        }
        if (!parser.IsDone()) {
            break;
        }
        messages.push_back(MessageOf(parser, connection, source, bodyKey));
        if (!parser.NextPacket()) {
            break;
        }
    }
    return messages;
}

Json::Value BodyOf(const ServiceMessage& message) {
    if (message.contentType != "json") {
        return {};
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value body;
    const char* begin = message.body.data();
    if (!reader->parse(begin, begin + message.body.size(), &body, nullptr) || !body.isObject()) {
        return {};
    }
    return body;
}

std::string CommandOf(const ServiceMessage& message) {
    // Const, so that looking up a missing member gives JsonCpp's null value instead of adding the
    // member.
    const Json::Value body = BodyOf(message);
    return body["command"].isString() ? body["command"].asString() : std::string();
}

std::vector<ServiceMessage> WithCommand(const std::vector<ServiceMessage>& messages, const std::string& command) {
    std::vector<ServiceMessage> chosen;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(chosen),
                 [&](const ServiceMessage& message) { return CommandOf(message) == command; });
    return chosen;
}

}  // namespace test
