#pragma once

#include <netinet/in.h>

#include <memory>
#include <optional>
#include <string>

#include "net/CNetworkLocation.h"

namespace Crypt {
class CRsa;
}

namespace test {

// What the local service and the tests send: envelopes written with the network library's own writer.

// A JSON envelope; the ids, sender and route are written only when given.
std::string JsonEnvelope(const std::string& body, const std::string& cid = {}, const std::string& rid = {},
                         const std::string& userName = {}, const std::string& route = {});
// How the service writes a reply of its own: in whose name ("un", "nw"), signed by whom and enciphered for whom
// (each only when given), of which content type.
struct ReplySigning {
    std::string sender;
    std::string network;
    std::shared_ptr<Crypt::CRsa> signer;
    std::shared_ptr<Crypt::CRsa> receiver;
    std::string contentType = "json";
};

// A JSON reply carrying the (cid, rid) of the request it answers; a body of 1024 bytes or more is deflated, as the
// service does.
std::string ReplyEnvelope(const std::string& body, const std::string& cid, const std::string& rid,
                          const ReplySigning& signing);
// A command the service pushes to a client: in whose name ("un"), signed by whom (unsigned when null), whether
// the name is a channel's (the "c" header), and the route ("rt") its replies are to take: the service's own UDP
// address when not given, none when empty.
struct PushedCommand {
    std::string body;
    std::string sender;
    std::shared_ptr<Crypt::CRsa> signer;
    bool c = false;
    std::optional<std::string> route = std::nullopt;
};

// The envelope of a pushed command with (cid, rid) as the request's ids and `route` ("rt") where replies go.
std::string PushEnvelope(const PushedCommand& command, const std::string& cid, const std::string& rid,
                         const std::string& route);
// The envelope with a signature header made elsewhere (as a sign-in's kick signature is) before its body.
std::string WithSignature(std::string envelope, const std::string& signature);
// A delivery confirmation of (cid, rid).
std::string ConfirmEnvelope(const std::string& cid, const std::string& rid);
// A body-less envelope of a content type naming a user and network, as keep-alives are.
std::string KeepAliveEnvelope(const std::string& contentType, const std::string& userName = "supernode",
                              const std::string& network = "network");
// A media envelope over the pipe.
std::string MediaEnvelope(const std::string& mid, const std::string& pid, unsigned duration,
                          const std::string& payload);
// A compact media frame for UDP.
std::string MediaFrame(int mid, int pid, const std::string& payload);

// The UDP location of an address, and its TCP location with a rank.
CNetworkLocation UdpLocationOf(const sockaddr_in& address);
CNetworkLocation TcpLocationOf(const sockaddr_in& address, int rank);

}  // namespace test
