#pragma once

#include <json/value.h>
#include <netinet/in.h>

#include <memory>
#include <string>
#include <vector>

class CProtocolParser;

namespace Crypt {
class CRsa;
}

namespace test {

// One envelope, or one raw datagram, that the local service received.
struct ServiceMessage {
    // The connection it came on (numbered from 1 in the order of acceptance); 0 for a datagram.
    int connection = 0;
    bool viaPipe = false;
    // The sender of a datagram.
    sockaddr_in source{};
    // The whole envelope or datagram.
    std::string bytes;
    // Raw datagrams ("RL...", "AL ...", "SN") have no content type.
    bool raw = false;
    std::string contentType;
    std::string userName;
    std::string network;
    std::string cid;
    std::string rid;
    std::string route;
    std::string to;
    std::string mid;
    std::string pid;
    // The "cmd" header, which names the command of a body that is not JSON.
    std::string cmd;
    // The body, opened when it came enciphered and the service holds the key, and inflated when it came deflated.
    std::string body;
    bool enciphered = false;
    bool opened = false;
    // The body came deflated.
    bool deflated = false;
};

// Whether a datagram is one of the raw keep-alive texts rather than an envelope.
bool IsRawDatagram(const std::string& bytes);
// A raw datagram as a message.
ServiceMessage RawMessage(const std::string& bytes, const sockaddr_in& source);
// The complete envelopes that `parser` holds, in order, read with the network library's own parser; the parser is
// left at the first incomplete one. Enciphered bodies are opened with `bodyKey` when given.
std::vector<ServiceMessage> TakeMessages(CProtocolParser& parser, int connection, const sockaddr_in& source,
                                         const std::shared_ptr<Crypt::CRsa>& bodyKey = nullptr);
// The JSON body as an object; null when the message has none.
Json::Value BodyOf(const ServiceMessage& message);
// The "command" member of a JSON body, empty when there is none.
std::string CommandOf(const ServiceMessage& message);
// The messages among `messages` whose body is the command `command`, in order.
std::vector<ServiceMessage> WithCommand(const std::vector<ServiceMessage>& messages, const std::string& command);

}  // namespace test
