/*
 * Plays a network user that records the requests it gets and answers them as the test scripted. A
 * request enters through the handler on the peer's own host or through Receive, and both run
 * Record and then Reply. Decipher opens the bytes once for the record and again when AnswerTo
 * needs the command, and ReplyEnvelope signs the result. One mutex guards the script, the arrivals
 * and the reply counter, and m_changed wakes those who wait for an arrival or for Release.
 */
#include "tests/support/service/PlayedPeer.h"

#include <set>

#include "foundation/Base64.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/ReplyReading.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {

PlayedPeer::PlayedPeer(std::string name, std::shared_ptr<Crypt::CRsa> keyPair)
    : m_name(std::move(name)), m_keyPair(std::move(keyPair)), m_signer(m_keyPair) {
    m_host.On("json", [this](const ServiceMessage& message) {
        Record(message);
        // Sent before Reply, so that neither Hold nor a silent answer keeps the confirmation back.
        // Receive sends no confirmation.
        m_host.Answer(message, ConfirmEnvelope(message.cid, message.rid));
        // Capturing the message by reference works because Reply calls the function before it
        // returns and does not keep it.
        Reply(message, [this, &message](const std::string& bytes) { m_host.Answer(message, bytes); });
    });
}

CNetworkLocation PlayedPeer::UdpLocation(int rank) const {
    CNetworkLocation location = UdpLocationOf(m_host.UdpAddress());
    location.rank = rank;
    return location;
}

void PlayedPeer::SetAnswer(PeerAnswer answer, std::string errorText) {
    std::lock_guard lock(m_mutex);
    m_answer = Answer{answer, std::move(errorText)};
}

void PlayedPeer::SetAnswerTo(const std::string& command, PeerAnswer answer, std::string errorText) {
    std::lock_guard lock(m_mutex);
    m_answersTo[command] = Answer{answer, std::move(errorText)};
}

void PlayedPeer::SignWith(std::shared_ptr<Crypt::CRsa> signer) {
    std::lock_guard lock(m_mutex);
    m_signer = std::move(signer);
}

void PlayedPeer::Hold() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void PlayedPeer::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    // Signalled after the mutex is free, since the waiting condition in Reply takes that mutex.
    m_changed.Changed();
}

// Records the request before answering it, so that whoever got the answer finds the request recorded.
void PlayedPeer::Receive(const ServiceMessage& request, const std::function<void(const std::string&)>& send) {
    Record(request);
    Reply(request, send);
}

void PlayedPeer::Record(const ServiceMessage& request) {
    // Runs without the lock, as it reads only the request and the constant key pair. A request
    // that cannot be opened is recorded too, with an empty body.
    PeerArrival arrival = Decipher(request);
    {
        std::lock_guard lock(m_mutex);
        m_arrivals.push_back(std::move(arrival));
    }
    m_changed.Changed();
}

void PlayedPeer::Reply(const ServiceMessage& request, const std::function<void(const std::string&)>& send) {
    // The answer is chosen and signed before the wait, so SetAnswer or SignWith called during a
    // hold does not change the answers already waiting.
    const std::string answer = AnswerTo(request);
    if (answer.empty()) {
        return;
    }
    // The result of the wait is not looked at: when time runs out, the answer is sent although the
    // hold is still on.
    m_changed.WaitUntil([this] {
        std::lock_guard lock(m_mutex);
        return !m_holding;
    });
    send(answer);
}

std::vector<PeerArrival> PlayedPeer::Arrivals() const {
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

std::vector<std::string> PlayedPeer::BodiesOf(const std::string& command) const {
    std::vector<std::string> bodies;
    std::set<std::string> seen;
    for (const auto& arrival : Arrivals()) {
        // A plain text match, so a body with a space after the colon is not found. The id is noted
        // only once the command matched, so a request of another command with the same id does not
        // hide this one; matching requests without an id count as one.
        if (arrival.body.find("\"command\":\"" + command + "\"") != std::string::npos &&
            seen.insert(arrival.rid).second) {
            bodies.push_back(arrival.body);
        }
    }
    return bodies;
}

bool PlayedPeer::WaitForArrivals(std::size_t count) const {
    // Resent requests count here each time, unlike in BodiesOf.
    return m_changed.WaitUntil([&] { return Arrivals().size() >= count; });
}

std::vector<std::uint8_t> PlayedPeer::UnwrappedKey(const CProtocolParser& parser) const {
    std::vector<std::uint8_t> wrapped;
    const std::string_view text = parser.GetKey();
    // A plain request and a key that is not valid Base64 both give an empty result.
    if (!parser.IsEncrypted() || !Base64DecodeToBuffer(text.data(), text.size(), wrapped)) {
        return {};
    }
    // The buffer starts at the size KeySize gives and is cut to what came out: with a size of 256
    // and a content key of 32 bytes it ends at 32. A failed decryption leaves it empty.
    std::vector<std::uint8_t> key(static_cast<std::size_t>(m_keyPair->KeySize()));
    const int length = m_keyPair->DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), key.data(),
                                                      static_cast<int>(key.size()), Crypt::CRsa::kPkcs1Padding);
    key.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return key;
}

PeerArrival PlayedPeer::Decipher(const ServiceMessage& request) const {
    PeerArrival arrival;
    // Set before parsing, so even an unreadable envelope is recorded with its way in and its id.
    arrival.viaPipe = request.viaPipe;
    arrival.rid = request.rid;
    CProtocolParser parser;
    if (!EnsureCapacity(parser, request.bytes.size()) || !parser.Feed(request.bytes.data(), request.bytes.size()) ||
        !parser.IsDone()) {
        return arrival;
    }
    arrival.enciphered = parser.IsEncrypted();
    arrival.compressed = parser.GetIcl() != 0;
    arrival.contentKey = UnwrappedKey(parser);
    // Deciphering must come first, since the compressed data lies inside the enciphered content.
    // The flags and the content key are already stored, so a failure here leaves only the body
    // empty.
    if ((arrival.enciphered && !parser.DecryptContent(m_keyPair.get())) ||
        (parser.GetIcl() != 0 && !parser.Inflate())) {
        return arrival;
    }
    const auto body = parser.GetBody();
    arrival.body.assign(body.begin(), body.end());
    return arrival;
}

std::string PlayedPeer::AnswerTo(const ServiceMessage& request) {
    // The opened copy lets the command of an enciphered request be read, while the reply is still
    // made from the original.
    ServiceMessage opened = request;
    opened.body = Decipher(request).body;
    const std::string command = CommandOf(opened);
    Answer chosen;
    {
        std::lock_guard lock(m_mutex);
        const auto scripted = m_answersTo.find(command);
        chosen = scripted != m_answersTo.end() ? scripted->second : m_answer;
    }
    const std::string& errorText = chosen.errorText;
    switch (chosen.answer) {
        case PeerAnswer::Success:
            return ReplyEnvelope(request, R"({"status":"success"})");
        case PeerAnswer::Error:
            // The text goes between the quotes unescaped: busy gives {"error":"busy"}.
            return ReplyEnvelope(request, R"({"error":")" + errorText + R"("})");
        case PeerAnswer::Body:
            return ReplyEnvelope(request, errorText);
        case PeerAnswer::NotJson:
            return ReplyEnvelope(request, "this is no JSON");
        case PeerAnswer::NoEnvelope:
            return "this is no envelope";
        case PeerAnswer::Silence:
            break;
    }
    return {};
}

std::string PlayedPeer::ReplyEnvelope(const ServiceMessage& request, const std::string& body) {
    CPacketWriter writer("json", m_name, "network");
    writer.SetCid(request.cid);
    {
        // Covers the counter and the signer, which other threads may change. The first reply of a
        // peer named "ann" gets the id "ann-reply-1".
        std::lock_guard lock(m_mutex);
        // A reply id of its own for every reply, so that the receiver takes none for a repeat.
        writer.SetRid(m_name + "-reply-" + std::to_string(++m_replies));
        writer.SetSigner(m_signer);
    }
    // An empty result makes Reply send nothing, just as for silence.
    if (!writer.Serialize(body)) {
        return {};
    }
    const auto& bytes = writer.GetBody();
    return writer.GetHeader() + std::string(bytes.begin(), bytes.end());
}

}  // namespace test
