#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioBufferDesc.h"
#include "audio/AudioHeaderDesc.h"
#include "messaging/Services.h"

class CAudioEncipher;
class CHistoryItem;
class CNetworkLocation;

namespace MESSAGING {
class CMessageOut;
}

namespace test {

class RecordingClient;

// The history and the message manager as far as a voice message reaches them: history items that are only ids,
// the calls the messages made, and a playing set the test fills in the manager's place.
class FakeMessageServices {
public:
    struct Item {
        std::string id;
        bool ready = false;
    };

    // A history item, opaque to the messages, standing for `item`.
    std::shared_ptr<CHistoryItem> NewItem(const std::string& id, bool ready);
    static const Item& Of(const std::shared_ptr<CHistoryItem>& item);

    MESSAGING::Services Wire();

    void SetPlaying(const MESSAGING::CMessageBase* message, bool playing);

    // The operations called, by name, in order; with the ids of the items they named where they named one.
    std::vector<std::string> Calls() const;
    std::size_t Count(const std::string& name) const;
    std::vector<std::shared_ptr<MESSAGING::CMessageBase>> Started() const;

private:
    void Note(const std::string& call);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::set<const MESSAGING::CMessageBase*> m_playing;
    std::vector<std::shared_ptr<MESSAGING::CMessageBase>> m_started;
};

// An Opus stream of `count` packets of a sine, each enciphered with `cipher` when one is given.
struct VoicePackets {
    AudioHeaderDesc header;
    std::vector<AudioBufferDesc> packets;
    std::vector<std::vector<std::uint8_t>> plain;
    std::uint32_t packetMs = 0;
};
VoicePackets EncodeVoice(RecordingClient& client, std::size_t count, CAudioEncipher* cipher);

// The road of an outgoing message whose location comes late: `voice` is fed one packet duration apart (`advance`
// moves the clock), the location arriving before packet `locationAt`; the packets before it wait, each logging why
// on `client`, and each later one sends the oldest waiting. Then the drain, as the manager's background step runs it
// every 20 ms, sends the rest at one packet per packet duration.
void SpeakWithLateLocation(MESSAGING::CMessageOut& message, RecordingClient& client, const VoicePackets& voice,
                           std::size_t locationAt, const CNetworkLocation& location,
                           const std::function<void(std::uint64_t ms)>& advance);

// A packet of the given bytes.
AudioBufferDesc PacketOf(const std::vector<std::uint8_t>& bytes, std::uint32_t index, std::uint64_t time = 0,
                         std::uint32_t duration = 20);

}  // namespace test
