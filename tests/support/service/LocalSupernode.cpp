/*
 * Plays the service's end of the supernode link by reacting to what its host receives. The
 * constructor ties handlers to content types and commands: they answer keep-alives, confirm JSON,
 * pass signalling on to played peers or signed-in users, and tell the media relay where a sender's
 * frames go. A "message_setup" is remembered by its cid until a reply with the same cid names the
 * message id, which opens the route. In the other direction, a test pushes numbered commands and
 * finds their replies by cid in the host's record. m_mutex guards the peers, setups, push counter
 * and client address, while the switches are atomics.
 */
#include "tests/support/service/LocalSupernode.h"

#include <algorithm>
#include <sstream>

#include "net/ParseLocation.h"
#include "tests/support/service/PlayedPeer.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

// The locations an envelope on a pipe names ("to:"); none for a datagram.
std::vector<sockaddr_in> Destinations(const ServiceMessage& message) {
    // Splits the list at its commas and drops each piece that is no numeric location, so one bad
    // entry does not stop the others. A location named twice is kept twice and served twice.
    // Connection 0 marks a datagram, which is why the callers that loop over this result do
    // nothing for one.
    std::vector<sockaddr_in> addresses;
    if (message.connection == 0) {
        return addresses;
    }
    std::istringstream destinations(message.to);
    for (std::string text; std::getline(destinations, text, ',');) {
        CNetworkLocation destination;
        if (net::ParseNumericLocation(destination, text)) {
            addresses.push_back(destination.address);
        }
    }
    return addresses;
}

// The id a reply names for the message: a whole number, or decimal digits as text; empty for none.
std::string MessageIdOf(const Json::Value& body) {
    // 42 and "42" both give "42", so either spelling leads to the same route. -1, 4.5, "4a" and ""
    // give an empty id. Text is kept as written: "007" stays "007" and is another id than 7.
    const Json::Value& id = body["message_id"];
    if (id.isUInt64()) {
        return std::to_string(id.asUInt64());
    }
    const std::string text = id.isString() ? id.asString() : std::string();
    const bool digits =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? text : std::string();
}

}  // namespace

// "json" is registered three times, to confirm, to relay and to catch setup replies, which relies
// on handlers of one type adding up. The handlers hold `this`, so they may run only while the
// object lives.
LocalSupernode::LocalSupernode(std::uint16_t port, const HostIdentity* identity)
    : m_host(identity, INADDR_LOOPBACK, port) {
    m_host.On("RL", [this](const ServiceMessage& message) { OnRelayKeepAlive(message); });
    m_host.On("json", [this](const ServiceMessage& message) { OnJson(message); });
    m_host.On("json", [this](const ServiceMessage& message) { Relay(message); });
    m_host.On("a", [this](const ServiceMessage& message) { RelayMedia(message); });
    m_host.OnCommand("message", [this](const ServiceMessage& message) { NoteAnnouncement(message); });
    m_host.OnCommand("message_setup", [this](const ServiceMessage& message) { NoteSetup(message); });
    m_host.On("json", [this](const ServiceMessage& message) { NoteSetupReply(message); });
    m_host.On("snka", [this](const ServiceMessage& message) { OnKeepAlive(message); });
}

CNetworkLocation LocalSupernode::UdpLocation() const {
    return UdpLocationOf(m_host.UdpAddress());
}

void LocalSupernode::AnswerKeepAlives(bool on) {
    m_answerKeepAlives = on;
}

void LocalSupernode::AnswerPipeKeepAlives(PipeAnswer answer, const sockaddr_in& client) {
    // The address is no atomic, so the lock keeps a keep-alive handler from reading it half
    // written. Only PipeAnswer::Datagram uses it.
    std::lock_guard lock(m_mutex);
    m_pipeAnswer = answer;
    m_client = client;
}

void LocalSupernode::EchoRelay(bool on) {
    m_echoRelay = on;
}

void LocalSupernode::ConfirmDeliveries(bool on) {
    m_confirm = on;
}

void LocalSupernode::AddPeer(PlayedPeer& peer) {
    std::lock_guard lock(m_mutex);
    m_peers.push_back(&peer);
}

void LocalSupernode::SendDatagram(const std::string& bytes, const sockaddr_in& to) {
    m_host.SendDatagram(bytes, to);
}

bool LocalSupernode::SendOnPipe(const std::string& bytes) {
    return m_host.SendOn(m_host.NewestConnection(), bytes);
}

std::string LocalSupernode::PushOnPipe(const PushedCommand& command) {
    std::string cid;
    const std::string envelope = NextPushEnvelope(command, cid);
    // The outcome of the send is not passed on: the cid comes back even without a pipe, and a
    // failed push shows only by its missing replies. PushToUser gives an empty cid instead.
    SendOnPipe(envelope);
    return cid;
}

std::string LocalSupernode::PushDatagram(const PushedCommand& command, const sockaddr_in& to) {
    std::string cid;
    SendDatagram(NextPushEnvelope(command, cid), to);
    return cid;
}

std::string LocalSupernode::PushToUser(const std::string& user, const PushedCommand& command) {
    std::string cid;
    const std::string envelope = NextPushEnvelope(command, cid);
    // A failed push has still used up its number, so the next one does not reuse the cid.
    return m_host.SendToUser(user, envelope) ? cid : std::string();
}

// Each push has ids of its own, so that its replies can be told apart; they come back to the service's UDP address
// unless the command names a route of its own.
std::string LocalSupernode::NextPushEnvelope(const PushedCommand& command, std::string& cid) {
    unsigned number = 0;
    {
        // Counting under the lock gives two threads that push at once different numbers. The first
        // push is "push1" with the rid "r1", the second "push2" with "r2".
        std::lock_guard lock(m_mutex);
        number = ++m_pushes;
    }
    // Appended rather than concatenated: GCC 12's optimiser sees a false overlap in `"r" + std::to_string(n)`.
    const std::string count = std::to_string(number);
    cid = "push";
    cid += count;
    std::string rid = "r";
    rid += count;
    std::string replyTo = "UDP ";
    replyTo += UdpLocation().text;
    return PushEnvelope(command, cid, rid, command.route.value_or(replyTo));
}

std::size_t LocalSupernode::RepliesTo(const std::string& cid) const {
    return Replies(cid).size();
}

std::vector<ServiceMessage> LocalSupernode::Replies(const std::string& cid) const {
    // Works on a copy of the host's record, so asking again later gives the same replies and any
    // that came since.
    auto replies = m_host.Received();
    std::erase_if(replies, [&](const auto& message) {
        return message.raw || message.contentType != "json" || message.cid != cid;
    });
    return replies;
}

bool LocalSupernode::WaitForPipe() const {
    return m_host.WaitForConnection();
}

void LocalSupernode::ClosePipe() {
    m_host.Close(m_host.NewestConnection());
}

bool LocalSupernode::CloseUsersPipe(const std::string& user) {
    const auto session = m_host.Users().FindSession(user);
    // A session with connection 0 has no pipe to end, although the user is known.
    if (!session || session->connection == 0) {
        return false;
    }
    m_host.Close(session->connection);
    return true;
}

std::vector<ServiceMessage> LocalSupernode::Received() const {
    return m_host.Received();
}

std::size_t LocalSupernode::Count(std::string_view contentType) const {
    const auto received = m_host.Received();
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [&](const auto& message) {
        return !message.raw && message.contentType == contentType;
    }));
}

std::size_t LocalSupernode::CountRaw(std::string_view prefix) const {
    const auto received = m_host.Received();
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [&](const auto& message) {
        return message.raw && message.bytes.starts_with(prefix);
    }));
}

bool LocalSupernode::WaitUntil(const std::function<bool()>& done) const {
    return m_host.WaitUntil(done);
}

void LocalSupernode::OnRelayKeepAlive(const ServiceMessage& message) {
    if (m_echoRelay) {
        m_host.Answer(message, message.bytes);
    }
}

void LocalSupernode::OnJson(const ServiceMessage& message) {
    // Without a cid the confirmation would have nothing to name, so such an envelope gets none.
    if (m_confirm && !message.cid.empty()) {
        m_host.Answer(message, ConfirmEnvelope(message.cid, message.rid));
    }
}

void LocalSupernode::OnKeepAlive(const ServiceMessage& message) {
    if (!m_answerKeepAlives) {
        return;
    }
    // A keep-alive datagram gets "SN" whatever m_pipeAnswer says; that setting is for pipes alone.
    if (message.connection == 0) {
        m_host.Answer(message, "SN");
        return;
    }
    sockaddr_in client{};
    {
        // Copied out so that the lock is not held while sending.
        std::lock_guard lock(m_mutex);
        client = m_client;
    }
    switch (m_pipeAnswer.load()) {
        case PipeAnswer::None:
            break;
        case PipeAnswer::Envelope:
            m_host.Answer(message, KeepAliveEnvelope("snka"));
            break;
        case PipeAnswer::Datagram:
            m_host.SendDatagram("SN", client);
            break;
    }
}

void LocalSupernode::Relay(const ServiceMessage& message) {
    for (const sockaddr_in& destination : Destinations(message)) {
        RelayTo(destination, message);
    }
}

// The played peers answer signalling; the clients signed in at a destination get it as it came.
void LocalSupernode::RelayTo(const sockaddr_in& destination, const ServiceMessage& message) {
    // A played peer takes precedence over a user signed in at the same address, and with neither
    // there the message is dropped. The answer function refers to `message`, so a peer has to call
    // it while that message is still being handled.
    if (PlayedPeer* peer = PeerAt(destination)) {
        peer->Receive(message,
                      [this, &message](const std::string& bytes) { m_host.SendOn(message.connection, bytes); });
    } else if (const auto user = m_host.Users().FindUserAt(destination)) {
        // Sent by user name and not to `destination`, so the host picks the way to that user.
        m_host.SendToUser(*user, message.bytes);
    }
}

void LocalSupernode::RelayMedia(const ServiceMessage& message) {
    // A frame by datagram names no destination here, so the relay has to know its route from an
    // earlier announcement or setup reply.
    if (message.connection == 0) {
        m_media.RelayFrame(message);
        return;
    }
    for (const sockaddr_in& destination : Destinations(message)) {
        m_media.RelayEnvelope(message, destination);
    }
}

void LocalSupernode::NoteAnnouncement(const ServiceMessage& message) {
    for (const sockaddr_in& destination : Destinations(message)) {
        m_media.NoteAnnouncement(message, destination);
    }
}

void LocalSupernode::NoteSetup(const ServiceMessage& message) {
    const auto destinations = Destinations(message);
    // A later reply can open a route only with all three: the cid to find the setup, the sender
    // whose frames are meant, and a place to send them.
    if (message.cid.empty() || message.userName.empty() || destinations.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    // A second setup with the same cid replaces the first. A reply does not remove the entry, so
    // when a setup went to two places, the reply from each still finds it.
    m_setups[message.cid] = {message.userName, destinations};
}

// Only the user signed in where the setup went names its id; the sender's frames of that id then go there.
void LocalSupernode::NoteSetupReply(const ServiceMessage& message) {
    // The setup itself also arrives as JSON with this cid, so commands are sorted out before the
    // lookup.
    if (!CommandOf(message).empty()) {
        return;
    }
    const std::string id = MessageIdOf(BodyOf(message));
    Setup setup;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_setups.find(message.cid);
        if (id.empty() || found == m_setups.end()) {
            return;
        }
        // Copied so that the host's users and the media relay are called without m_mutex held.
        setup = found->second;
    }
    for (const sockaddr_in& destination : setup.destinations) {
        // If a setup went to places A and B and the user at B replies with id 42, only B becomes a
        // route for the sender's 42. A place where nobody is signed in matches no name.
        if (m_host.Users().FindUserAt(destination) == message.userName) {
            m_media.NoteRoute(setup.sender, id, destination);
        }
    }
}

PlayedPeer* LocalSupernode::PeerAt(const sockaddr_in& address) const {
    std::lock_guard lock(m_mutex);
    // Address and port are compared as stored, both in network byte order. The other fields of
    // sockaddr_in are left out, since padding may differ between equal addresses. Of two peers at
    // one address the first added is found.
    const auto found = std::find_if(m_peers.begin(), m_peers.end(), [&](const PlayedPeer* peer) {
        return peer->UdpAddress().sin_addr.s_addr == address.sin_addr.s_addr &&
               peer->UdpAddress().sin_port == address.sin_port;
    });
    return found == m_peers.end() ? nullptr : *found;
}

}  // namespace test
