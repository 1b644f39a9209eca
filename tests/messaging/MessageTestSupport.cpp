/*
 * Stands in for the history and manager that voice messages talk to, and makes the speech that
 * tests send through them. The callbacks that change something append a line of text to one call
 * log, which tests read back along with the started messages; a single mutex guards the log, the
 * playing set and the started list. The voice half encodes a sine into packets, optionally
 * enciphers them, and then feeds them to an outgoing message in simulated time, checking its
 * counters at each step.
 */
#include "tests/messaging/MessageTestSupport.h"

#include <algorithm>

#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "messaging/CMessageOut.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/support/LogSink.h"
#include "tests/support/RecordingClient.h"

namespace test {

namespace {

// Items live as long as the fake hands out pointers to them; the messages never look inside.
struct HistoryItemBox {
    FakeMessageServices::Item item;
};

}  // namespace

// The returned pointer shares ownership of the box but points at the item inside it, so the box
// lives until the last copy is gone. The cast type is only a label: such a pointer must go back
// through Of and never be used as a real CHistoryItem.
std::shared_ptr<CHistoryItem> FakeMessageServices::NewItem(const std::string& id, bool ready) {
    auto box = std::make_shared<HistoryItemBox>(HistoryItemBox{{id, ready}});
    return std::shared_ptr<CHistoryItem>(box, reinterpret_cast<CHistoryItem*>(&box->item));
}

// Valid only for pointers made by NewItem, and not for null, since the cast is undone and
// dereferenced without a check.
const FakeMessageServices::Item& FakeMessageServices::Of(const std::shared_ptr<CHistoryItem>& item) {
    return *reinterpret_cast<const Item*>(item.get());
}

// Most callbacks capture this, so the fake has to outlive every message that still holds the
// returned services, including those that report to the history while being destroyed.
MESSAGING::Services FakeMessageServices::Wire() {
    MESSAGING::Services services;
    services.beginInMessage = [this](const std::shared_ptr<MESSAGING::CMessageBase>&) {
        Note("beginInMessage");
        return NewItem("begun", false);
    };
    services.endInMessage = [this](const std::shared_ptr<MESSAGING::CMessageBase>&,
                                   const std::shared_ptr<CHistoryItem>& item) {
        // An end without a history item is logged as "-", because Of cannot take null.
        Note("endInMessage " + (item ? Of(item).id : std::string("-")));
    };
    services.markIdleEnd = [this](const std::shared_ptr<CHistoryItem>& item,
                                  const std::shared_ptr<MESSAGING::CMessageBase>&) {
        Note("markIdleEnd " + Of(item).id);
    };
    services.endOutMessage = [this](const std::shared_ptr<CHistoryItem>& item, MESSAGING::CMessageBase&, bool enabled) {
        Note("endOutMessage " + Of(item).id + (enabled ? " enabled" : " disabled"));
    };
    services.onOutPacket = [this](const std::shared_ptr<CHistoryItem>& item) { Note("onOutPacket " + Of(item).id); };
    services.setItemRead = [this](const std::shared_ptr<CHistoryItem>& item, bool read) {
        Note("setItemRead " + Of(item).id + (read ? " read" : " unread"));
    };
    services.setDeliveryStatus = [this](const std::shared_ptr<CHistoryItem>& item, std::uint32_t status) {
        Note("setDeliveryStatus " + Of(item).id + " " + std::to_string(status));
    };
    services.itemIdText = [](const std::shared_ptr<CHistoryItem>& item) { return Of(item).id; };
    services.isItemReady = [](const std::shared_ptr<CHistoryItem>& item) { return Of(item).ready; };
    services.isPlaying = [this](const MESSAGING::CMessageBase* message) {
        std::lock_guard lock(m_mutex);
        return m_playing.count(message) != 0;
    };
    services.tryStartMessage = [this](const std::shared_ptr<MESSAGING::CMessageBase>& message) {
        // Note locks the same non-recursive mutex, so it has to return before the lock below is
        // taken; the other order would deadlock.
        Note("tryStartMessage");
        std::lock_guard lock(m_mutex);
        // Starting does not mark the message as playing; a test does that through SetPlaying. The
        // stored pointer keeps the message alive as long as the fake.
        m_started.push_back(message);
    };
    services.deactivateMessage = [this](const std::shared_ptr<MESSAGING::CMessageBase>& message, bool notify) {
        Note(notify ? "deactivateMessage notify" : "deactivateMessage quiet");
        SetPlaying(message.get(), false);
    };
    services.markPlaybackEnded = [this](const std::shared_ptr<MESSAGING::CMessageBase>&) { Note("markPlaybackEnded"); };
    services.renewInTunnelOf = [this](MESSAGING::CMessageBase&) { Note("renewInTunnelOf"); };
    return services;
}

void FakeMessageServices::SetPlaying(const MESSAGING::CMessageBase* message, bool playing) {
    std::lock_guard lock(m_mutex);
    if (playing) {
        m_playing.insert(message);
    } else {
        m_playing.erase(message);
    }
}

std::vector<std::string> FakeMessageServices::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::size_t FakeMessageServices::Count(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    // Matches by prefix, so "onOutPacket" counts the calls for all items, while "onOutPacket
    // ready" narrows them to ids that begin with "ready".
    return static_cast<std::size_t>(std::count_if(m_calls.begin(), m_calls.end(),
                                                  [&](const std::string& call) { return call.rfind(name, 0) == 0; }));
}

std::vector<std::shared_ptr<MESSAGING::CMessageBase>> FakeMessageServices::Started() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

void FakeMessageServices::Note(const std::string& call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
}

VoicePackets EncodeVoice(RecordingClient& client, std::size_t count, CAudioEncipher* cipher) {
    CAudioFilterOpusInflateWin32 encoder(&client);
    CodecSettings settings;
    encoder.Configure(false, false, 80, settings);
    const CAudioFormat format(16, 1, kSpeechRate);
    // Enough sound for the requested packets: 50 packets of 20 ms at 16000 Hz would take 50 * 20 *
    // 16000 / 1000 = 16000 samples.
    const std::size_t samples = count * CAudioFilterOpusInflateWin32::kPacketMs * kSpeechRate / 1000;
    const EncodedStream stream = EncodeStream(encoder, SineSamples(440, 0.5, kSpeechRate, samples), format);
    VoicePackets voice;
    voice.header = stream.header;
    voice.packetMs = stream.packetMs;
    // Surplus packets from the encoder are dropped; if it yields fewer, the result is shorter than
    // count, so callers should check its size.
    for (std::size_t at = 0; at < std::min(count, stream.packets.size()); ++at) {
        const auto& packet = stream.packets[at];
        // Kept before enciphering, so a test can compare what the receiver deciphers with it.
        voice.plain.push_back(packet.bytes);
        AudioBufferDesc buffer = PacketOf(packet.bytes, packet.index, 0, stream.packetMs);
        if (cipher != nullptr) {
            const AudioHeaderDesc sealed = cipher->EncryptPacket(buffer.data.get(), buffer.size);
            buffer.data = sealed.data;
            buffer.size = sealed.length;
        }
        voice.packets.push_back(buffer);
    }
    return voice;
}

void SpeakWithLateLocation(MESSAGING::CMessageOut& message, RecordingClient& client, const VoicePackets& voice,
                           std::size_t locationAt, const CNetworkLocation& location,
                           const std::function<void(std::uint64_t ms)>& advance) {
    // locationAt must be below the packet count, or the location is never set and nothing can be
    // sent.
    constexpr std::uint64_t kBackgroundStepMs = 20;
    const std::size_t count = voice.packets.size();
    for (std::size_t at = 0; at < count; ++at) {
        if (at != 0) {
            advance(voice.packetMs);
        }
        if (at == locationAt) {
            message.SetLocation(location);
        }
        message.ProcessBuffer(voice.packets[at]);
        // With locationAt 10 the store grows from 1 to 10, then stays at 10, since each new packet
        // pushes out one waiting packet.
        EXPECT_EQ(message.GetStoredCount(), std::min(at + 1, locationAt));
    }
    EXPECT_EQ(client.Log().Count(L"MessageOut can't send: sserv=1, addr=0"), locationAt);
    EXPECT_EQ(message.GetSentCount(), count - locationAt);

    // No time has passed since the last send, so this pull must send nothing.
    message.Pull();
    EXPECT_EQ(message.GetSentCount(), count - locationAt);
    for (std::size_t drained = 1; drained <= locationAt; ++drained) {
        // A 60 ms packet takes three steps of 20 ms, and the count may have risen by just one at
        // their end: with 50 packets and 10 late, from 40 to 41, and finally to 50.
        for (std::uint64_t ms = 0; ms < voice.packetMs; ms += kBackgroundStepMs) {
            advance(kBackgroundStepMs);
            message.Pull();
        }
        EXPECT_EQ(message.GetSentCount(), count - locationAt + drained);
    }
    EXPECT_TRUE(message.IsPlaybackDone());
}

AudioBufferDesc PacketOf(const std::vector<std::uint8_t>& bytes, std::uint32_t index, std::uint64_t time,
                         std::uint32_t duration) {
    AudioBufferDesc buffer = MakeBytes(bytes, index);
    buffer.time = time;
    buffer.duration = duration;
    return buffer;
}

}  // namespace test
