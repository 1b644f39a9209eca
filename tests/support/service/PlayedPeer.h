#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/CNetworkLocation.h"
#include "tests/support/service/ServiceHost.h"
#include "tests/support/service/ServiceMessage.h"

class CProtocolParser;

namespace Crypt {
class CRsa;
}

namespace test {

// How a played peer answers a direct command.
enum class PeerAnswer {
    Success,
    // An object whose only member "error" carries the peer's error text.
    Error,
    Silence,
    // An envelope whose body is no JSON.
    NotJson,
    // Bytes that are no envelope at all.
    NoEnvelope,
    // An envelope whose body is the text given in place of the error text, as it stands.
    Body,
};

// One request that reached a played peer.
struct PeerArrival {
    // Relayed through the supernode's pipe rather than sent to the peer's own location.
    bool viaPipe = false;
    bool enciphered = false;
    bool compressed = false;
    // The key that enciphered the body, unwrapped with the peer's key; empty for a plain body.
    std::vector<std::uint8_t> contentKey;
    // The body deciphered with the peer's key; empty when it could not be.
    std::string body;
    // The request's id, which a resent request repeats.
    std::string rid;
};

// A user of the service that the test plays: an account with a key pair of its own, reachable at a UDP location of
// its own (a host of its own on loopback, which confirms what it receives there once it recorded it) and through the
// supernode, which
// relays to it what names its location. It answers every JSON envelope as told, signed with its own key unless told
// otherwise, and records what arrived. Any thread.
class PlayedPeer {
public:
    PlayedPeer(std::string name, std::shared_ptr<Crypt::CRsa> keyPair);

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<Crypt::CRsa>& KeyPair() const { return m_keyPair; }
    const sockaddr_in& UdpAddress() const { return m_host.UdpAddress(); }
    // The peer's UDP location, with `rank`.
    CNetworkLocation UdpLocation(int rank) const;

    void SetAnswer(PeerAnswer answer, std::string errorText = {});
    // How requests whose "command" is `command` are answered from now on; the others keep SetAnswer's answer.
    void SetAnswerTo(const std::string& command, PeerAnswer answer, std::string errorText = {});
    // The key that signs the answers from now on; null leaves them unsigned.
    void SignWith(std::shared_ptr<Crypt::CRsa> signer);
    // From now on the answers wait, each on the thread that would send it, until Release (or for 10 s at most).
    void Hold();
    void Release();

    // Takes a request that reached the peer; `send` carries the answer back the way the request came.
    void Receive(const ServiceMessage& request, const std::function<void(const std::string&)>& send);

    std::vector<PeerArrival> Arrivals() const;
    // The bodies of the requests whose "command" is `command` that arrived, a resent one (same request id) once.
    std::vector<std::string> BodiesOf(const std::string& command) const;
    // Waits in real time, up to 10 s, until `count` requests arrived.
    bool WaitForArrivals(std::size_t count) const;

private:
    void Record(const ServiceMessage& request);
    void Reply(const ServiceMessage& request, const std::function<void(const std::string&)>& send);
    PeerArrival Decipher(const ServiceMessage& request) const;
    std::vector<std::uint8_t> UnwrappedKey(const CProtocolParser& parser) const;
    // The answer to `request`; empty for silence.
    std::string AnswerTo(const ServiceMessage& request);
    std::string ReplyEnvelope(const ServiceMessage& request, const std::string& body);

    const std::string m_name;
    const std::shared_ptr<Crypt::CRsa> m_keyPair;
    mutable std::mutex m_mutex;
    struct Answer {
        PeerAnswer answer = PeerAnswer::Success;
        std::string errorText;
    };
    Answer m_answer;
    std::map<std::string, Answer> m_answersTo;
    std::shared_ptr<Crypt::CRsa> m_signer;
    unsigned m_replies = 0;
    std::vector<PeerArrival> m_arrivals;
    bool m_holding = false;
    ChangeSignal m_changed;
    // Last, so that the host's thread ends before what its handlers use.
    ServiceHost m_host;
};

}  // namespace test
