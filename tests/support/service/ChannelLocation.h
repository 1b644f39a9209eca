#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/CNetworkLocation.h"
#include "tests/support/service/ServiceHost.h"
#include "tests/support/service/ServiceMessage.h"

namespace Crypt {
class CRsa;
}

namespace test {

// A network location of a channel, as the supernode that serves the channel plays it: a host of its own on loopback
// that confirms every JSON envelope it receives and answers "get_subscribers_ex" with the packets the test set, one
// reply envelope each and each with a reply id of its own, or not at all while there are none. The answers name the
// channel (with the "c" header) and are signed with its key unless the test says otherwise. Any thread.
class ChannelLocation {
public:
    ChannelLocation(std::string channel, std::shared_ptr<Crypt::CRsa> keyPair);

    CNetworkLocation UdpLocation() const;

    // The bodies of the packets that answer every later request, in order; none for silence.
    void SetPackets(std::vector<std::string> bodies);
    // Who the answers name ("un", none when empty) and who signs them (unsigned when null).
    void AnswerAs(std::string sender, std::shared_ptr<Crypt::CRsa> signer);

    // The requests received, in order, and the confirmations of the answers.
    std::vector<ServiceMessage> Requests() const;
    std::size_t Confirmations() const;

private:
    void Answer(const ServiceMessage& request);

    const std::string m_channel;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_packets;
    std::string m_sender;
    std::shared_ptr<Crypt::CRsa> m_signer;
    unsigned m_replies = 0;
    // Last, so that the host's thread ends before what its handlers use.
    ServiceHost m_host;
};

}  // namespace test
