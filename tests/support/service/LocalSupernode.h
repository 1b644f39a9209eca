#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "net/CNetworkLocation.h"
#include "tests/support/service/MediaRelay.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceHost.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {

// The service's side of the supernode link, on a host of its own: it takes pipes over TCP and datagrams over UDP
// from any number of clients, answers keep-alives, echoes relay keep-alives and confirms deliveries, each on the
// way the message came, and can be told to stay silent. An envelope on a pipe that names locations ("to:") goes on
// to each: to the played peer there, whose answer comes back on the pipe, or to the client signed in from there.
// Voice media goes to signed-in clients alone, through the media relay: envelopes on pipes to the locations they
// name, compact frames over UDP where the sender's message was announced to go (by a relayed "message", or by the
// recipient's reply to a relayed "message_setup" that names the id), each direction through a faulty link of its
// own. "The pipe" of the one-client calls is the newest connection.
class PlayedPeer;

class LocalSupernode {
public:
    // How a keep-alive envelope on the pipe is answered.
    enum class PipeAnswer { None, Envelope, Datagram };

    // `port` 0 takes free ones; with an identity, pipes that open with a TLS handshake run TLS.
    explicit LocalSupernode(std::uint16_t port = 0, const HostIdentity* identity = nullptr);

    ServiceHost& Host() { return m_host; }
    const sockaddr_in& UdpAddress() const { return m_host.UdpAddress(); }
    const sockaddr_in& TcpAddress() const { return m_host.TcpAddress(); }
    CNetworkLocation UdpLocation() const;

    // Keep-alive answers: "SN" to a keep-alive datagram, and the answer to one on the pipe (to the client's UDP
    // address for a datagram). On by default, envelope on the pipe.
    void AnswerKeepAlives(bool on);
    void AnswerPipeKeepAlives(PipeAnswer answer, const sockaddr_in& client = {});
    void EchoRelay(bool on);
    // Confirms JSON envelopes: a datagram to its sender, one on the pipe over the pipe. On by default.
    void ConfirmDeliveries(bool on);
    // Relays to `peer` what names its location; the peer outlives the service.
    void AddPeer(PlayedPeer& peer);

    // Datagrams the service sends, and those it receives, on their way.
    FaultyLink& Outgoing() { return m_host.Outgoing(); }
    FaultyLink& Incoming() { return m_host.Incoming(); }
    // Media relayed from user `from` to user `to`, on its way; its faults are planned before media flows.
    FaultyLink& RelayedMedia(const std::string& from, const std::string& to) { return m_media.Link(from, to); }
    // Relayed media datagrams leave from `source` from now on; gives the address they come from.
    sockaddr_in RelayMediaFrom(const sockaddr_in& source) { return m_media.SendFrom(source); }

    void SendDatagram(const std::string& bytes, const sockaddr_in& to);
    bool SendOnPipe(const std::string& bytes);
    // Pushes a command to the client on the pipe, or by datagram to `to`; answers the cid that its replies carry.
    std::string PushOnPipe(const PushedCommand& command);
    std::string PushDatagram(const PushedCommand& command, const sockaddr_in& to);
    // Pushes a command to a signed-in `user`, on the user's pipe or else by datagram; empty when the user has neither.
    std::string PushToUser(const std::string& user, const PushedCommand& command);
    // The replies that came back to the push with `cid`; each tells the way it came.
    std::size_t RepliesTo(const std::string& cid) const;
    std::vector<ServiceMessage> Replies(const std::string& cid) const;
    // Waits in real time until a pipe connection was accepted.
    bool WaitForPipe() const;
    // Ends the pipe from the service's side.
    void ClosePipe();
    // Ends the pipe that `user`'s envelopes last came on; false when the user has none.
    bool CloseUsersPipe(const std::string& user);

    std::vector<ServiceMessage> Received() const;
    std::size_t Count(std::string_view contentType) const;
    // Raw datagrams beginning with `prefix`.
    std::size_t CountRaw(std::string_view prefix) const;
    // Waits in real time, up to 10 s, until `done` holds of what was received.
    bool WaitUntil(const std::function<bool()>& done) const;

private:
    void OnRelayKeepAlive(const ServiceMessage& message);
    void OnJson(const ServiceMessage& message);
    void OnKeepAlive(const ServiceMessage& message);
    void Relay(const ServiceMessage& message);
    void RelayTo(const sockaddr_in& destination, const ServiceMessage& message);
    void RelayMedia(const ServiceMessage& message);
    void NoteAnnouncement(const ServiceMessage& message);
    void NoteSetup(const ServiceMessage& message);
    void NoteSetupReply(const ServiceMessage& message);
    PlayedPeer* PeerAt(const sockaddr_in& address) const;
    std::string NextPushEnvelope(const PushedCommand& command, std::string& cid);

    std::atomic<bool> m_answerKeepAlives = true;
    std::atomic<bool> m_echoRelay = true;
    std::atomic<bool> m_confirm = true;
    std::atomic<PipeAnswer> m_pipeAnswer = PipeAnswer::Envelope;
    mutable std::mutex m_mutex;
    sockaddr_in m_client{};
    std::vector<PlayedPeer*> m_peers;
    // The "message_setup" commands relayed, by their cid: the sender and where they went.
    struct Setup {
        std::string sender;
        std::vector<sockaddr_in> destinations;
    };
    std::map<std::string, Setup> m_setups;
    unsigned m_pushes = 0;
    MediaRelay m_media{m_host};
    // Last, so that the host's thread ends before what its handlers use.
    ServiceHost m_host;
};

}  // namespace test
