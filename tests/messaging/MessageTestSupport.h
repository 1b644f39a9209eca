#pragma once

#include <cstdint>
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

// A packet of the given bytes.
AudioBufferDesc PacketOf(const std::vector<std::uint8_t>& bytes, std::uint32_t index, std::uint64_t time = 0,
                         std::uint32_t duration = 20);

}  // namespace test
