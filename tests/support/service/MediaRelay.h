#pragma once

#include <netinet/in.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScopedFd.h"
#include "tests/support/service/FaultyLink.h"

namespace test {

class ServiceHost;
struct ServiceMessage;

// The supernode's relay of voice media between the clients signed in to it. A media envelope on a pipe names its
// destination, and its sender is the user the pipe belongs to (nobody, an empty name, before the pipe carried one);
// a compact media frame over UDP names neither, so a frame from a signed-in client (known by the address its
// datagrams come from) goes where that client's message of the frame's id was announced to go: the "message"
// command that passed through the service on its way to the recipient. Media goes to signed-in clients only.
//
// Each direction between two users has a faulty link of its own, made on first use, which the test plans before
// media flows. A relayed envelope goes on the recipient's pipe, a relayed frame as a datagram from the service's
// own address, or from another source the test chose. Called on the host's thread; the test's calls on any thread.
class MediaRelay {
public:
    explicit MediaRelay(ServiceHost& host);

    // The link that media from user `from` to user `to` passes.
    FaultyLink& Link(const std::string& from, const std::string& to);
    // Relayed frames leave from a socket bound to `source` (a loopback address; port 0 takes a free one) from now
    // on; gives the address they come from.
    sockaddr_in SendFrom(const sockaddr_in& source);

    // An announcement on its way to `destination`: the sender's frames of that message id follow it there.
    void NoteAnnouncement(const ServiceMessage& message, const sockaddr_in& destination);
    // `sender`'s frames of message `messageId` go to `destination` as well: the recipient there named the id.
    void NoteRoute(const std::string& sender, const std::string& messageId, const sockaddr_in& destination);
    // A media envelope on a pipe, for the client signed in at `destination`.
    void RelayEnvelope(const ServiceMessage& message, const sockaddr_in& destination);
    // A media frame that came as a datagram.
    void RelayFrame(const ServiceMessage& message);

private:
    // A message of a sender: the user and the message id.
    using Route = std::pair<std::string, std::string>;

    // An envelope passes its link without an address and goes on the recipient's pipe; a frame with its destination.
    void Deliver(const std::string& to, const std::string& bytes, const sockaddr_in& destination);
    std::vector<sockaddr_in> Destinations(const Route& route) const;

    ServiceHost& m_host;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<FaultyLink>> m_links;
    std::map<Route, std::vector<sockaddr_in>> m_routes;
    ScopedFd m_source;
};

}  // namespace test
