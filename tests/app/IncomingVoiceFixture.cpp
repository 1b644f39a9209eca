/*
 * Makes incoming voice messages for a controller directly, with no sender on a network, and
 * measures what the null audio devices played. A test adds a contact, gets a message from it that
 * already holds packets, and offers it to the controller through Accept. Where the sound matters,
 * OpusTone encodes a sine, Deliver feeds chosen packets of it to a message, and LevelOfPlayed
 * gives the loudness of the result.
 */
#include "tests/app/IncomingVoiceFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/CAudioFilterOpusInflateWin32.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "platform/audio/NullAudio.h"
#include "tests/audio/CodecTestSupport.h"

namespace test {

IncomingVoiceFixture::IncomingVoiceFixture() {
    m_controller = std::make_unique<VoiceController>(kServers);
    // Added before the steps below, so the sink also gets what they log.
    m_controller->GetLog()->AddDevice(m_sink);
    m_controller->InitSettingsAndLanguage();
    m_controller->Init();
    SetOwnStatus(2);
}

std::shared_ptr<BUDDY_::CBuddy> IncomingVoiceFixture::Contact(const std::wstring& name) {
    auto contact = m_controller->GetBuddyList()->NewBuddy(name);
    m_controller->GetBuddyList()->AddItem(contact);
    return contact;
}

std::shared_ptr<MESSAGING::CMessageIn> IncomingVoiceFixture::Message(const std::shared_ptr<BUDDY_::CBuddy>& sender,
                                                                     const std::string& id, const std::string& codec,
                                                                     std::uint32_t packets, std::uint32_t packetMs) {
    const auto manager = m_controller->GetMessageManager();
    auto message =
        std::make_shared<MESSAGING::CMessageIn>(m_controller.get(), manager->MessageServices(), sender, nullptr, true);
    message->SetMessageId(id);
    message->SetCodecName(codec);
    message->SetPacketDuration(packetMs);
    for (std::uint32_t index = 0; index < packets; ++index) {
        AudioBufferDesc packet;
        // Filler that no encoder made: packet 0 is forty bytes of 1, packet 1 forty bytes of 2,
        // and the value wraps to 0 at index 255.
        const std::vector<std::uint8_t> bytes(40, static_cast<std::uint8_t>(index + 1));
        packet.size = static_cast<std::uint32_t>(bytes.size());
        packet.data = std::make_shared<std::uint8_t[]>(bytes.size());
        std::memcpy(packet.data.get(), bytes.data(), bytes.size());
        packet.index = index;
        message->ProcessBuffer(packet);
    }
    return message;
}

bool IncomingVoiceFixture::Accept(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string* reason) {
    std::string text;
    const bool accepted = m_controller->AcceptIncomingMessage(message, text);
    // The text is copied whether or not the message was accepted, so whatever the caller's string
    // held is replaced.
    if (reason != nullptr) {
        *reason = text;
    }
    return accepted;
}

void IncomingVoiceFixture::SetOwnStatus(int code) {
    m_controller->SetStatus(CStatusRecord{L"", code}, false, false);
}

bool IncomingVoiceFixture::IsPlaying(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return m_controller->GetMessageManager()->IsPlaying(message.get());
}

EncodedStream IncomingVoiceFixture::OpusTone(std::size_t packets, double amplitude) {
    CAudioFilterOpusInflateWin32 encoder(m_controller.get());
    encoder.Configure(false, false, 80, CodecSettings{});
    // Divides last, so the integer arithmetic loses nothing early: 50 packets of 20 ms at 16000 Hz
    // would give 16000 samples.
    const std::size_t samples = packets * CAudioFilterOpusInflateWin32::kPacketMs * kSpeechRate / 1000;
    return EncodeStream(encoder, SineSamples(440, amplitude, kSpeechRate, samples), CAudioFormat(16, 1, kSpeechRate));
}

void IncomingVoiceFixture::Deliver(MESSAGING::CMessageIn& message, const EncodedStream& stream, std::size_t first,
                                   std::size_t last) {
    // The range leaves out last and stops at the end of the stream: with 10 packets, first 8 and
    // last 20 deliver packets 8 and 9.
    for (std::size_t at = first; at < last && at < stream.packets.size(); ++at) {
        const auto& packet = stream.packets[at];
        AudioBufferDesc buffer;
        buffer.size = static_cast<std::uint32_t>(packet.bytes.size());
        buffer.data = std::make_shared<std::uint8_t[]>(packet.bytes.size());
        std::copy(packet.bytes.begin(), packet.bytes.end(), buffer.data.get());
        // Keeps the packet's number from the stream, so a range skipped between two calls shows up
        // as a gap in the indexes.
        buffer.index = packet.index;
        buffer.duration = stream.packetMs;
        message.ProcessBuffer(buffer);
    }
}

double IncomingVoiceFixture::LevelOfPlayed() {
    double sum = 0;
    std::size_t count = 0;
    for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
        for (std::size_t at = 0; at + 1 < playback.played.size(); at += 2) {
            // Low byte first: the bytes 0x00 and 0xC0 make 0xC000, which is -16384 as a signed
            // sample.
            const auto sample = static_cast<std::int16_t>(playback.played[at] | (playback.played[at + 1] << 8));
            sum += static_cast<double>(sample) * sample;
            ++count;
        }
    }
    // The mean square in decibels below full scale, over all playbacks together, so silence in one
    // lowers the result: samples of 16384 throughout give a ratio of 0.25, about -6 dB. With no
    // samples, -200 avoids a division by zero; samples that are all zero give minus infinity.
    return count == 0 ? -200.0 : 10 * std::log10(sum / count / (32768.0 * 32768.0));
}

}  // namespace test
