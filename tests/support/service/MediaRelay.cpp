/*
 * Passes media that reached the service on to signed-in users, by way of the FaultyLink kept for
 * each pair of sender and recipient. An envelope arrives together with its destination, while a
 * frame's destinations come from the route table that NoteAnnouncement and NoteRoute fill
 * beforehand. Both kinds end in Deliver, the callback given to each link. One mutex guards the
 * links, the routes and the sending socket.
 */
#include "tests/support/service/MediaRelay.h"

#include <sys/socket.h>

#include <algorithm>

#include "tests/support/service/ServiceHost.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {
namespace {

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

MediaRelay::MediaRelay(ServiceHost& host) : m_host(host) {}

FaultyLink& MediaRelay::Link(const std::string& from, const std::string& to) {
    std::lock_guard lock(m_mutex);
    // The map entry stays where it is as the map grows and no link is removed here, so the
    // returned reference remains usable after the lock is released.
    auto& link = m_links[{from, to}];
    if (!link) {
        link = std::make_unique<FaultyLink>(
            [this, to](const std::string& bytes, const sockaddr_in& destination) { Deliver(to, bytes, destination); });
    }
    return *link;
}

sockaddr_in MediaRelay::SendFrom(const sockaddr_in& source) {
    ScopedFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // Overwritten by getsockname, so a request for port 0 comes back with the port the system
    // picked.
    sockaddr_in bound = source;
    socklen_t length = sizeof bound;
    ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source);
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length);
    // Deliver sends under this same mutex, so the socket is not replaced in the middle of a send.
    std::lock_guard lock(m_mutex);
    m_source = std::move(socket);
    return bound;
}

void MediaRelay::NoteAnnouncement(const ServiceMessage& message, const sockaddr_in& destination) {
    const Json::Value body = BodyOf(message);
    if (!body["message_id"].isString()) {
        return;
    }
    NoteRoute(message.userName, body["message_id"].asString(), destination);
}

void MediaRelay::NoteRoute(const std::string& sender, const std::string& messageId, const sockaddr_in& destination) {
    if (sender.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    auto& destinations = m_routes[{sender, messageId}];
    // A repeated announcement adds nothing, so a frame goes to an address once; a second address
    // for the same id is kept, and the frame then goes to both.
    if (std::none_of(destinations.begin(), destinations.end(),
                     [&](const sockaddr_in& known) { return SameAddress(known, destination); })) {
        destinations.push_back(destination);
    }
}

// Media envelopes name no sender: the sender is the user the pipe belongs to, or nobody yet (an empty name).
void MediaRelay::RelayEnvelope(const ServiceMessage& message, const sockaddr_in& destination) {
    if (const auto to = m_host.Users().FindUserAt(destination)) {
        // The empty address has port 0, which Deliver takes as the sign to use the recipient's
        // pipe.
        Link(m_host.Users().FindUserOn(message.connection).value_or(std::string()), *to).Pass(message.bytes, {});
    }
}

void MediaRelay::RelayFrame(const ServiceMessage& message) {
    const auto from = m_host.Users().FindUserAt(message.source);
    if (!from) {
        return;
    }
    // Destinations returns a copy made under the lock, so the mutex is free again when Link takes
    // it inside the loop.
    for (const sockaddr_in& destination : Destinations({*from, message.mid})) {
        if (const auto to = m_host.Users().FindUserAt(destination)) {
            Link(*from, *to).Pass(message.bytes, destination);
        }
    }
}

std::vector<sockaddr_in> MediaRelay::Destinations(const Route& route) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_routes.find(route);
    return found == m_routes.end() ? std::vector<sockaddr_in>() : found->second;
}

void MediaRelay::Deliver(const std::string& to, const std::string& bytes, const sockaddr_in& destination) {
    if (destination.sin_port == 0) {
        m_host.SendToUser(to, bytes);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_source.IsValid()) {
            ::sendto(m_source.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                     sizeof destination);
            return;
        }
    }
    // Reached when the test set no source; the inner block has released the mutex by then.
    m_host.SendDatagram(bytes, destination);
}

}  // namespace test
