/*
 * Turns 16-bit mono capture into Opus packets. Configure only stores the settings; Start picks the
 * frame length, sets the 4-byte header and creates the library objects from those settings, so
 * Configure has to come first to have an effect. EncodeFrame then writes each frame into its own
 * slot of m_packetArea and registers it with the repacketizer, and FinishPacket joins the
 * registered frames into one packet. Stop ends the stream before it frees the encoder, then logs
 * the errors that CountError has gathered.
 */
#include "audio/CAudioFilterOpusInflateWin32.h"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <opus/opus.h>

#include "audio/CodecBytes.h"
#include "audio/CodecSampleRate.h"
#include "foundation/ClientLog.h"

namespace {

constexpr std::uint32_t kFrameMs = 20;
// Both lengths divide kPacketMs evenly: 120 / 20 gives 6 frames and 120 / 5 gives 24.
constexpr std::uint32_t kLargePacketFrameMs = 5;

}  // namespace

CAudioFilterOpusInflateWin32::CAudioFilterOpusInflateWin32(CClient* controller) : CAudioFilterInflateBase(controller) {}

CAudioFilterOpusInflateWin32::~CAudioFilterOpusInflateWin32() {
    FreeEncoder();
}

// A bit rate of 0 leaves the choice to the library; a value of -1 becomes complexity 0 or an
// expected loss of 10 percent. The values reach the encoder only in CreateEncoder, so a change
// made during a stream waits for the next Start. The result tells whether forward error correction
// is on.
bool CAudioFilterOpusInflateWin32::Configure(bool largePackets, bool, int connectionRank,
                                             const CodecSettings& settings) {
    m_bitrate = 0;
    m_largePackets = largePackets;
    const std::uint32_t rate =
        audio::CodecSampleRate(connectionRank, static_cast<std::uint32_t>(settings.codecSamplesPerSecond));
    if (settings.codecBitrate != 0) {
        m_bitrate = settings.codecBitrate;
    }
    SetOutputRate(rate);
    m_complexity = settings.codecComplexity == -1 ? 0 : settings.codecComplexity;
    m_packetLossPercent = settings.codecPacketLossRate == -1 ? 10 : settings.codecPacketLossRate;
    m_quality = settings.codecQuality == -1 ? 0 : settings.codecQuality;
    m_vbr = settings.codecEnableVbr && !largePackets;
    m_fec = settings.enableFec;
    return m_fec;
}

bool CAudioFilterOpusInflateWin32::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    CAudioFilterInflateBase::Start(destination, format);
    // In-band error correction belongs to the speech layer of Opus, which has no 5 ms frames, so
    // asking for it keeps the 20 ms length.
    const std::uint32_t frameMs = m_largePackets && !m_fec ? kLargePacketFrameMs : kFrameMs;
    const std::uint32_t framesPerPacket = kPacketMs / frameMs;
    if (m_encoder != nullptr || format == nullptr || format->bitsPerSample != 16 || format->channels != 1 ||
        format->sampleRate == 0) {
        return false;
    }
    // The encoder takes 32000 Hz capture at 16000 Hz; the base resamples it.
    const std::uint32_t rate = format->sampleRate == 32000 ? 16000 : format->sampleRate;
    // For 16000 Hz (0x3E80) in 20 ms frames the bytes are 0x80, 0x3E, 6 and 20. Two bytes are
    // enough for a rate of 48000.
    const std::uint8_t header[] = {static_cast<std::uint8_t>(rate & 0xFF), static_cast<std::uint8_t>(rate >> 8),
                                   static_cast<std::uint8_t>(framesPerPacket), static_cast<std::uint8_t>(frameMs)};
    SetOwnHeader(header, sizeof header);
    // Opus takes a fixed set of rates; capture at 44100 Hz, for instance, fails here.
    if (!CreateEncoder(rate, framesPerPacket)) {
        return false;
    }
    SetParams(rate, frameMs, framesPerPacket);
    m_packetArea.assign(PacketBuffer().size(), 0);
    return true;
}

bool CAudioFilterOpusInflateWin32::CreateEncoder(std::uint32_t rate, std::uint32_t framesPerPacket) {
    int error = OPUS_OK;
    m_encoder = opus_encoder_create(static_cast<opus_int32>(rate), 1, OPUS_APPLICATION_VOIP, &error);
    if (m_encoder == nullptr || error != OPUS_OK) {
        FreeEncoder();
        return false;
    }
    if (framesPerPacket > 1) {
        m_repacketizer = opus_repacketizer_create();
    }
    opus_encoder_ctl(m_encoder, OPUS_SET_BANDWIDTH(OPUS_AUTO));
    if (m_bitrate > 0) {
        opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(m_bitrate));
    }
    if (m_complexity >= 0) {
        opus_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(m_complexity));
    }
    if (m_packetLossPercent >= 0) {
        opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(m_packetLossPercent));
    }
    // Error correction turns the variable bit rate on even where Configure has switched it off for
    // large packets.
    opus_encoder_ctl(m_encoder, OPUS_SET_VBR(m_vbr || m_fec ? 1 : 0));
    opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(m_fec ? 1 : 0));
    return true;
}

void CAudioFilterOpusInflateWin32::FreeEncoder() {
    if (m_encoder != nullptr) {
        opus_encoder_destroy(m_encoder);
        m_encoder = nullptr;
    }
    if (m_repacketizer != nullptr) {
        opus_repacketizer_destroy(m_repacketizer);
        m_repacketizer = nullptr;
    }
}

void CAudioFilterOpusInflateWin32::Stop() {
    if (m_encoder != nullptr) {
        // The encoder and the repacketizer must still exist while the base finishes the stream;
        // m_packetArea is emptied only after that.
        FinishStream();
        FreeEncoder();
    }
    CAudioFilterInflateBase::Stop();
    m_packetArea.clear();
    LogErrors();
}

bool CAudioFilterOpusInflateWin32::IsReady() {
    return m_encoder != nullptr;
}

int CAudioFilterOpusInflateWin32::EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) {
    // At 16000 Hz a 20 ms frame has 320 samples, so frame 3 starts at byte 3 × 320 × 2 = 1920. The
    // encoder may fill at most sampleCount bytes, here 320, so neighbouring slots cannot overlap.
    const std::size_t offset = static_cast<std::size_t>(CurrentFrame()) * SamplesPerFrame() * 2;
    if (offset + sampleCount > m_packetArea.size()) {
        return 0;
    }
    std::uint8_t* frame = m_packetArea.data() + offset;
    const opus_int32 result =
        opus_encode(m_encoder, samples, static_cast<int>(sampleCount), frame, static_cast<opus_int32>(sampleCount));
    if (result < 0) {
        CountError(result);
        return 0;
    }
    // Up to 2 bytes: nothing to transmit for this frame.
    if (result <= 2) {
        return 0;
    }
    // A frame the repacketizer cannot join to the others is left out of the packet.
    if (m_repacketizer != nullptr && opus_repacketizer_cat(m_repacketizer, frame, result) != OPUS_OK) {
        return 0;
    }
    return result;
}

void CAudioFilterOpusInflateWin32::CountError(int code) {
    // Codes -1 to -7 map to indexes 0 to 6, so OPUS_BAD_ARG (-1) counts in m_errors[0]. A lower
    // code would index past the array; the caller passes negative codes only.
    if (code < -7) {
        return;
    }
    ++m_errorTotal;
    ++m_errors[static_cast<std::size_t>(-code - 1)];
    if (!m_firstErrorLogged) {
        m_firstErrorLogged = true;
        LogToClient(Controller(), kLogError, L"First opus encoder failure, errcode %d", code);
    }
}

void CAudioFilterOpusInflateWin32::LogErrors() {
    if (m_errorTotal == 0) {
        return;
    }
    // The text names the codes from -7 to -1, hence the array is read backwards. The counts are
    // never cleared and add up over the streams of this object.
    const std::wstring line = fmt::format(
        L"Encoder encountered {} errors;OPUS_ALLOC_FAIL:{};OPUS_INVALID_STATE:{};OPUS_UNIMPLEMENTED:{};"
        L"OPUS_INVALID_PACKET:{};OPUS_INTERNAL_ERROR:{};OPUS_BUFFER_TOO_SMALL:{};OPUS_BAD_ARG:{}",
        m_errorTotal, m_errors[6], m_errors[5], m_errors[4], m_errors[3], m_errors[2], m_errors[1], m_errors[0]);
    LogToClient(Controller(), kLogError, L"%s", line);
}

AudioHeaderDesc CAudioFilterOpusInflateWin32::FinishPacket(int lastFrameBytes) {
    if (m_repacketizer == nullptr) {
        return lastFrameBytes > 0 ? audio::CopyBytes(m_packetArea.data(), static_cast<std::uint32_t>(lastFrameBytes))
                                  : AudioHeaderDesc();
    }
    AudioHeaderDesc packet;
    // With no frame registered, because each was silent or failed, the packet stays empty.
    if (opus_repacketizer_get_nb_frames(m_repacketizer) > 0) {
        const std::span<std::uint8_t> out = PacketBuffer();
        const opus_int32 length =
            opus_repacketizer_out(m_repacketizer, out.data(), static_cast<opus_int32>(out.size()));
        if (length > 0) {
            packet = audio::CopyBytes(out.data(), static_cast<std::uint32_t>(length));
        }
    }
    // Forgets the joined frames, even after a failed output, so that EncodeFrame may reuse their
    // slots for the next packet.
    opus_repacketizer_init(m_repacketizer);
    return packet;
}

bool CAudioFilterOpusInflateWin32::IsRestrictedLowDelay() {
    return m_restrictedLowDelay;
}

std::wstring CAudioFilterOpusInflateWin32::GetCodecName() {
    return L"opus";
}
