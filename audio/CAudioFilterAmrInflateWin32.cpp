/*
 * Encodes 20 ms speech frames with the AMR library and packs several into one packet. Configure
 * stores the settings and Start creates the encoder from them; EncodeFrame then appends each frame
 * to the base's packet buffer, and FinishPacket copies the packet out and empties the count. Frame
 * count and DTX are read at Start, so later changes wait for the next one, while the mode is read
 * for each frame.
 */
#include "audio/CAudioFilterAmrInflateWin32.h"

#include <opencore-amrnb/interf_enc.h>

#include "audio/AmrFrames.h"
#include "audio/CodecBytes.h"

namespace {

// Bit rate of each mode, mode 0 first.
constexpr int kModeBitrates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr int kHighestMode = 7;
// The most one storage-format frame takes (mode 7: header byte and 31 bytes).
constexpr std::uint32_t kMaxFrameBytes = 32;

}  // namespace

CAudioFilterAmrInflateWin32::CAudioFilterAmrInflateWin32(CClient* controller) : CAudioFilterInflateBase(controller) {}

CAudioFilterAmrInflateWin32::~CAudioFilterAmrInflateWin32() {
    FreeEncoder();
}

void CAudioFilterAmrInflateWin32::SetFramesPerPacket(std::uint32_t frames) {
    if (frames == 0) {
        m_framesPerPacket = 1;
    } else {
        m_framesPerPacket = frames > 9 ? AmrFrames::kMaxFramesPerPacket : frames;
    }
}

void CAudioFilterAmrInflateWin32::SetBitrate(int bitrate) {
    const int wanted = bitrate == 0 ? kModeBitrates[kHighestMode] : bitrate;
    // Preset for a rate above the whole table, where the loop finds nothing.
    m_mode = kHighestMode;
    for (int mode = 0; mode <= kHighestMode; ++mode) {
        // The table must stay in ascending order for the first match to be the lowest fitting
        // mode: 6000 gives mode 3 with 6700.
        if (kModeBitrates[mode] >= wanted) {
            m_mode = mode;
            return;
        }
    }
}

void CAudioFilterAmrInflateWin32::SetDtx(bool on) {
    m_dtx = on;
}

bool CAudioFilterAmrInflateWin32::Configure(bool largePackets, bool, int, const CodecSettings& settings) {
    if (largePackets) {
        m_framesPerPacket = AmrFrames::kMaxFramesPerPacket;
    } else if (settings.amrPacketsPerSecond > 0) {
        // 50 frames of 20 ms make a second, so 10 packets per second hold 5 frames each. A setting
        // above 50 divides to 0, which SetFramesPerPacket raises to 1; a setting of 0 or less
        // keeps the present count.
        SetFramesPerPacket(static_cast<std::uint32_t>(50 / settings.amrPacketsPerSecond));
    }
    SetBitrate(settings.amrBitrate);
    SetDtx(settings.amrEnableDtx);
    SetOutputRate(AmrFrames::kSampleRate);
    return m_dtx;
}

bool CAudioFilterAmrInflateWin32::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    CAudioFilterInflateBase::Start(destination, format);
    // A second Start is refused while an encoder exists, which leaves the running one in place
    // instead of leaking it.
    if (m_encoder != nullptr || format == nullptr || format->bitsPerSample != 16 || format->channels != 1) {
        return false;
    }
    // Captures at twice and four times the codec's rate are resampled by the base.
    const std::uint32_t rate = format->sampleRate;
    if (rate != 8000 && rate != 16000 && rate != 32000) {
        return false;
    }
    m_encoder = Encoder_Interface_init(m_dtx ? 1 : 0);
    if (m_encoder == nullptr) {
        return false;
    }
    // Bytes left from an earlier run must not lead the first packet.
    m_packetBytes = 0;
    SetParams(AmrFrames::kSampleRate, AmrFrames::kFrameMs, m_framesPerPacket);
    return true;
}

void CAudioFilterAmrInflateWin32::Stop() {
    if (m_encoder != nullptr) {
        // Finished while the encoder still exists, because EncodeFrame passes m_encoder to the
        // library without a check.
        FinishStream();
        FreeEncoder();
    }
    CAudioFilterInflateBase::Stop();
}

void CAudioFilterAmrInflateWin32::FreeEncoder() {
    if (m_encoder != nullptr) {
        Encoder_Interface_exit(m_encoder);
        // Cleared so that the destructor does not free it again after Stop, and so that Start can
        // make a new one.
        m_encoder = nullptr;
    }
}

bool CAudioFilterAmrInflateWin32::IsReady() {
    return m_encoder != nullptr;
}

// The library tests each frame for the encoder homing frame and resets itself after one, and runs the SID
// synchronisation that picks the transmitted frame type under discontinuous transmission.
int CAudioFilterAmrInflateWin32::EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) {
    const std::span<std::uint8_t> packet = PacketBuffer();
    // The library is not told how much room is left, so the largest possible frame must fit before
    // the call. Ten frames need at most 320 bytes.
    if (sampleCount != AmrFrames::kSamplesPerFrame || m_packetBytes + kMaxFrameBytes > packet.size()) {
        return 0;
    }
    const int written =
        Encoder_Interface_Encode(m_encoder, static_cast<Mode>(m_mode), samples, packet.data() + m_packetBytes, 0);
    if (written <= 0) {
        return 0;
    }
    m_packetBytes += static_cast<std::uint32_t>(written);
    return written;
}

AudioHeaderDesc CAudioFilterAmrInflateWin32::FinishPacket(int) {
    // Copied out because the next packet is built in the same buffer. The argument is not needed,
    // as m_packetBytes already counts every frame.
    const AudioHeaderDesc packet = audio::CopyBytes(PacketBuffer().data(), m_packetBytes);
    m_packetBytes = 0;
    return packet;
}

bool CAudioFilterAmrInflateWin32::IsRestrictedLowDelay() {
    return false;
}

std::wstring CAudioFilterAmrInflateWin32::GetCodecName() {
    return L"amr";
}
