/*
 * Answers subscriber requests for one channel with packets a test has prepared. The host's
 * handlers confirm each JSON envelope and turn the current packets into signed envelopes, while
 * the test replaces packets, sender or signer from its own thread under the mutex. What was
 * received is not recorded here but filtered from the host's own list on demand.
 */
#include "tests/support/service/ChannelLocation.h"

#include "tests/support/service/ServiceEnvelopes.h"

namespace test {

ChannelLocation::ChannelLocation(std::string channel, std::shared_ptr<Crypt::CRsa> keyPair)
    : m_channel(channel), m_sender(std::move(channel)), m_signer(std::move(keyPair)) {
    m_host.On("json", [this](const ServiceMessage& message) {
        m_host.Answer(message, ConfirmEnvelope(message.cid, message.rid));
    });
    m_host.OnCommand("get_subscribers_ex", [this](const ServiceMessage& message) { Answer(message); });
}

CNetworkLocation ChannelLocation::UdpLocation() const {
    return UdpLocationOf(m_host.UdpAddress());
}

void ChannelLocation::SetPackets(std::vector<std::string> bodies) {
    std::lock_guard lock(m_mutex);
    m_packets = std::move(bodies);
}

// Both change under one lock, so no answer pairs the new sender with the old signer.
void ChannelLocation::AnswerAs(std::string sender, std::shared_ptr<Crypt::CRsa> signer) {
    std::lock_guard lock(m_mutex);
    m_sender = std::move(sender);
    m_signer = std::move(signer);
}

// Selects by content type alone, so JSON envelopes with other commands are listed too.
std::vector<ServiceMessage> ChannelLocation::Requests() const {
    std::vector<ServiceMessage> requests;
    for (const ServiceMessage& message : m_host.Received()) {
        if (message.contentType == "json") {
            requests.push_back(message);
        }
    }
    return requests;
}

std::size_t ChannelLocation::Confirmations() const {
    std::size_t count = 0;
    for (const ServiceMessage& message : m_host.Received()) {
        count += message.contentType == "confirm" ? 1 : 0;
    }
    return count;
}

// A reply id of its own for every packet, so that the receiver takes none for a repeat.
void ChannelLocation::Answer(const ServiceMessage& request) {
    std::vector<std::string> envelopes;
    {
        // The envelopes are built under the lock and sent after it, so one request's answers share
        // one sender and signer even if the test changes them meanwhile.
        std::lock_guard lock(m_mutex);
        for (const std::string& body : m_packets) {
            const PushedCommand packet{body, m_sender, m_signer, m_sender == m_channel, ""};
            // The counter runs on across requests: two packets answering two requests get the
            // suffixes -1, -2 and then -3, -4.
            envelopes.push_back(PushEnvelope(packet, request.cid, m_channel + "-" + std::to_string(++m_replies), ""));
        }
    }
    for (const std::string& envelope : envelopes) {
        m_host.Answer(request, envelope);
    }
}

}  // namespace test
