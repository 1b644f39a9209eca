/*
 * Turns 16-bit mono capture into Speex packets. Configure derives rate, bit rate and frames per
 * packet from the connection rank, with explicit settings taking precedence; Start builds the
 * stream header and the encoder for the rate that capture really delivers. EncodeFrame appends
 * each frame to m_bits, and FinishPacket writes the collected bits out and empties them for the
 * next packet. m_bits is set up and destroyed together with the encoder.
 */
#include "audio/CAudioFilterSpeexInflateWin32.h"

#include <speex/speex.h>
#include <speex/speex_header.h>

#include <algorithm>

#include "audio/CodecBytes.h"

namespace {

constexpr int kPacketBytes = 2048;
constexpr std::uint32_t kMaxFramesPerPacket = 10;
constexpr int kMaxPacketLossPercent = 90;

// Only these exact ranks have a rate of their own; a value between them, such as 50, gets the
// default of 12000.
int BitrateForRank(int connectionRank) {
    switch (connectionRank) {
        case 100:
        case 80:
            return 45000;
        case 40:
            return 30000;
        case 20:
            return 18000;
        default:
            return 12000;
    }
}

// Works by ranges, unlike the bit rate: 20 to 99 give 16000 Hz, and only exactly 100 gives 32000.
std::uint32_t RateForRank(int connectionRank) {
    if (connectionRank == 100) {
        return 32000;
    }
    return connectionRank < 20 ? 8000 : 16000;
}

// Snaps to one of the three Speex rates: 11025 becomes 8000, 22050 becomes 16000 and 44100 becomes
// 32000.
std::uint32_t RateForSetting(int samplesPerSecond) {
    if (samplesPerSecond < 12000) {
        return 8000;
    }
    return samplesPerSecond < 24000 ? 16000 : 32000;
}

// Snaps to the same four steps that BitrateForRank uses; 24000, for example, becomes 30000.
int BitrateForSetting(int bitrate) {
    if (bitrate <= 15000) {
        return 12000;
    }
    if (bitrate <= 22000) {
        return 18000;
    }
    return bitrate <= 40000 ? 30000 : 45000;
}

// The limits lie between the nominal rates, so odd capture rates find a mode too: 11025 Hz is
// narrowband, 44100 Hz ultra-wideband.
const SpeexMode* ModeForRate(std::uint32_t rate) {
    if (rate > 25000) {
        return speex_lib_get_mode(SPEEX_MODEID_UWB);
    }
    return speex_lib_get_mode(rate > 12500 ? SPEEX_MODEID_WB : SPEEX_MODEID_NB);
}

}  // namespace

CAudioFilterSpeexInflateWin32::CAudioFilterSpeexInflateWin32(CClient* controller)
    : CAudioFilterInflateBase(controller) {}

CAudioFilterSpeexInflateWin32::~CAudioFilterSpeexInflateWin32() {
    FreeEncoder();
}

bool CAudioFilterSpeexInflateWin32::Configure(bool largePackets, bool, int connectionRank,
                                              const CodecSettings& settings) {
    std::uint32_t rate = RateForRank(connectionRank);
    int bitrate = BitrateForRank(connectionRank);
    if (settings.codecSamplesPerSecond != 0) {
        rate = RateForSetting(settings.codecSamplesPerSecond);
    }
    if (settings.codecBitrate != 0) {
        bitrate = BitrateForSetting(settings.codecBitrate);
    }
    m_bitrate = bitrate;
    SetOutputRate(rate);
    if (largePackets) {
        m_framesPerPacket = kMaxFramesPerPacket;
    } else if (settings.codecPacketsPerSecond != 0) {
        // A second holds 50 frames of 20 ms, so 10 packets per second make 5 frames each. The
        // clamp catches both ends: 50 / 60 is 0 and becomes 1, 50 / 3 is 16 and becomes 10.
        m_framesPerPacket = std::clamp<std::uint32_t>(50 / settings.codecPacketsPerSecond, 1, kMaxFramesPerPacket);
    } else if (connectionRank < 80) {
        // At rank 80 and above without a setting the count stays as it was, 5 on a new object.
        m_framesPerPacket = kMaxFramesPerPacket;
    }
    if (settings.codecQuality != -1) {
        m_quality = settings.codecQuality;
    }
    if (settings.codecComplexity != -1) {
        m_complexity = settings.codecComplexity;
    }
    if (settings.codecPacketLossRate != -1) {
        m_packetLossPercent = settings.codecPacketLossRate;
    }
    m_vbr = settings.codecEnableVbr && !largePackets;
    return m_vbr;
}

bool CAudioFilterSpeexInflateWin32::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    CAudioFilterInflateBase::Start(destination, format);
    if (m_encoder != nullptr || format == nullptr || format->bitsPerSample != 16 || format->channels != 1 ||
        format->sampleRate == 0) {
        return false;
    }
    const std::uint32_t rate = format->sampleRate;
    const SpeexMode* mode = ModeForRate(rate);
    SpeexHeader header;
    speex_init_header(&header, static_cast<int>(rate), 1, mode);
    header.frames_per_packet = static_cast<spx_int32_t>(m_framesPerPacket);
    header.vbr = m_vbr ? 1 : 0;
    header.nb_channels = 1;
    int headerBytes = 0;
    char* packet = speex_header_to_packet(&header, &headerBytes);
    if (packet == nullptr || headerBytes <= 0) {
        speex_header_free(packet);
        return false;
    }
    SetOwnHeader(packet, static_cast<std::uint32_t>(headerBytes));
    speex_header_free(packet);

    m_encoder = speex_encoder_init(mode);
    if (m_encoder == nullptr) {
        return false;
    }
    SetRequests(rate);
    spx_int32_t frameSize = 0;
    speex_encoder_ctl(m_encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    m_frame.assign(static_cast<std::size_t>(std::max(frameSize, 0)), 0);
    speex_bits_init(&m_bits);
    // 320 samples at 16000 Hz give 20 ms. The division truncates: 160 × 1000 / 11025 gives 14,
    // which is why EncodeFrame has to be ready for a short frame.
    SetParams(rate, static_cast<std::uint32_t>(frameSize) * 1000 / rate, m_framesPerPacket);
    return true;
}

void CAudioFilterSpeexInflateWin32::SetRequests(std::uint32_t rate) {
    spx_int32_t value = m_complexity;
    speex_encoder_ctl(m_encoder, SPEEX_SET_COMPLEXITY, &value);
    // The library works out bit rates from the sampling rate, so this comes before the bit rate
    // request.
    value = static_cast<spx_int32_t>(rate);
    speex_encoder_ctl(m_encoder, SPEEX_SET_SAMPLING_RATE, &value);
    value = m_vbr ? 1 : 0;
    speex_encoder_ctl(m_encoder, SPEEX_SET_VBR, &value);
    if (m_packetLossPercent >= 0) {
        value = std::min(m_packetLossPercent, kMaxPacketLossPercent);
        speex_encoder_ctl(m_encoder, SPEEX_SET_PLC_TUNING, &value);
    }
    // Configure leaves a bit rate of at least 12000, so the quality is used only when Configure
    // has not run. With variable bit rate the figure is an average to aim at, otherwise a fixed
    // rate.
    if (m_bitrate > 0) {
        value = m_bitrate;
        speex_encoder_ctl(m_encoder, m_vbr ? SPEEX_SET_ABR : SPEEX_SET_BITRATE, &value);
    } else if (m_quality >= 0) {
        if (m_vbr) {
            // This request reads a float through the untyped pointer, while the others read an
            // integer; passing value here would be misread.
            float quality = static_cast<float>(m_quality);
            speex_encoder_ctl(m_encoder, SPEEX_SET_VBR_QUALITY, &quality);
        } else {
            value = m_quality;
            speex_encoder_ctl(m_encoder, SPEEX_SET_QUALITY, &value);
        }
    }
}

void CAudioFilterSpeexInflateWin32::Stop() {
    if (m_encoder != nullptr) {
        FinishStream();
        FreeEncoder();
    }
    CAudioFilterInflateBase::Stop();
}

void CAudioFilterSpeexInflateWin32::FreeEncoder() {
    // A set m_encoder implies an initialised m_bits, since Start has no way out between creating
    // the two.
    if (m_encoder != nullptr) {
        speex_encoder_destroy(m_encoder);
        speex_bits_destroy(&m_bits);
        m_encoder = nullptr;
    }
}

bool CAudioFilterSpeexInflateWin32::IsReady() {
    return m_encoder != nullptr;
}

int CAudioFilterSpeexInflateWin32::EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) {
    // The encoder reads a whole codec frame; at a rate that is no whole number of kHz the base's frame is shorter.
    const std::size_t count = std::min<std::size_t>(sampleCount, m_frame.size());
    // The encoder may write into its input, so it gets a copy; the part that samples does not fill
    // is silence.
    std::copy_n(samples, count, m_frame.begin());
    std::fill(m_frame.begin() + static_cast<std::ptrdiff_t>(count), m_frame.end(), 0);
    // The result is a flag, 0 when the frame need not be sent, and not a length as in the Opus
    // filter. The bits stay in m_bits.
    return speex_encode_int(m_encoder, m_frame.data(), &m_bits);
}

AudioHeaderDesc CAudioFilterSpeexInflateWin32::FinishPacket(int) {
    char packet[kPacketBytes];
    // Fills up the last byte in a way the decoder recognises as the end of the frames.
    speex_bits_insert_terminator(&m_bits);
    // Ten 20 ms frames at 45000 bit/s come to about 1125 bytes, well within kPacketBytes.
    const int written = speex_bits_write(&m_bits, packet, kPacketBytes);
    speex_bits_reset(&m_bits);
    return written > 0 ? audio::CopyBytes(packet, static_cast<std::uint32_t>(written)) : AudioHeaderDesc();
}

bool CAudioFilterSpeexInflateWin32::IsRestrictedLowDelay() {
    return false;
}

std::wstring CAudioFilterSpeexInflateWin32::GetCodecName() {
    return L"speex";
}
