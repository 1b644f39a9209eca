/*
 * Turns Speex packets into 16-bit samples. InitDecoder reads the stored header packet for the mode
 * and the frames per packet, creates the library's decoder and hands rate, frame length and frame
 * count to the base. Decode and Conceal take the frame count back from the base and the frame size
 * from m_frameSize, and return nothing while there is no decoder.
 */
#include "audio/CAudioFilterSpeexDeflateWin32.h"

#include <speex/speex.h>
#include <speex/speex_header.h>

#include <climits>
#include <vector>

#include "audio/CodecBytes.h"
#include "foundation/ClientLog.h"

namespace {

// Room for a packet whose stream parameters are unknown.
constexpr std::uint32_t kFallbackSamples = 6400;
// No sender puts more frames into one packet; a header asking for more is refused rather than trusted with the
// size of the decoding buffers.
constexpr spx_int32_t kMaxFramesPerPacket = 10;

// The stream's frames per packet from a header packet, or 0 when the header is refused.
std::uint32_t ParseHeader(const AudioHeaderDesc& header, const SpeexMode*& mode) {
    // The library reads a whole header record before it checks the length it is given.
    if (header.IsEmpty() || header.length < sizeof(SpeexHeader) || header.length > INT_MAX) {
        return 0;
    }
    // The library allocates the record it returns, so it has to go back through speex_header_free;
    // data that is no Speex header gives null.
    SpeexHeader* parsed =
        speex_packet_to_header(reinterpret_cast<char*>(header.data.get()), static_cast<int>(header.length));
    if (parsed == nullptr) {
        return 0;
    }
    mode = speex_lib_get_mode(parsed->mode);
    // Copied before the record is freed. The mode may be kept, since it points to a static object
    // of the library.
    const spx_int32_t framesPerPacket = parsed->frames_per_packet;
    speex_header_free(parsed);
    if (mode == nullptr || framesPerPacket <= 0 || framesPerPacket > kMaxFramesPerPacket) {
        return 0;
    }
    return static_cast<std::uint32_t>(framesPerPacket);
}

}  // namespace

CAudioFilterSpeexDeflateWin32::~CAudioFilterSpeexDeflateWin32() {
    DestroyDecoder();
}

bool CAudioFilterSpeexDeflateWin32::IsReady() {
    // Takes the lock itself, whereas Decode and Conceal use m_decoder without locking and count on
    // their caller to hold it.
    THREAD_MISC::CGuard guard(Lock());
    return m_decoder != nullptr;
}

std::shared_ptr<CAudioFilterDeflateBase> CAudioFilterSpeexDeflateWin32::Clone() {
    return CloneAs<CAudioFilterSpeexDeflateWin32>();
}

bool CAudioFilterSpeexDeflateWin32::InitDecoder() {
    // A running decoder is kept and the call fails; a new header takes effect only after
    // DestroyDecoder.
    if (m_decoder != nullptr) {
        return false;
    }
    const SpeexMode* mode = nullptr;
    const std::uint32_t framesPerPacket = ParseHeader(StoredHeader(), mode);
    if (framesPerPacket == 0) {
        return false;
    }
    m_decoder = speex_decoder_init(mode);
    if (m_decoder == nullptr) {
        return false;
    }
    spx_int32_t enhancement = 1;
    speex_decoder_ctl(m_decoder, SPEEX_SET_ENH, &enhancement);
    spx_int32_t frameSize = 0;
    spx_int32_t rate = 0;
    // Size and rate are asked of the decoder, not read from the header, so they match what
    // speex_decode_int will write.
    speex_decoder_ctl(m_decoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    speex_decoder_ctl(m_decoder, SPEEX_GET_SAMPLING_RATE, &rate);
    if (frameSize <= 0 || rate <= 0) {
        DestroyDecoder();
        return false;
    }
    m_frameSize = static_cast<std::uint32_t>(frameSize);
    speex_bits_init(&m_bits);
    // The frame length is in ms: wideband gives 320 × 1000 / 16000 = 20.
    SetStreamParams(static_cast<std::uint32_t>(rate), m_frameSize * 1000 / static_cast<std::uint32_t>(rate),
                    framesPerPacket);
    return true;
}

void CAudioFilterSpeexDeflateWin32::DestroyDecoder() {
    if (m_decoder != nullptr) {
        speex_decoder_destroy(m_decoder);
        speex_bits_destroy(&m_bits);
        m_decoder = nullptr;
    }
}

AudioHeaderDesc CAudioFilterSpeexDeflateWin32::Decode(const std::uint8_t* data, std::uint32_t size) {
    if (m_decoder == nullptr || size > INT_MAX) {
        return {};
    }
    // Replaces what the last packet left in m_bits; the loop then reads frame after frame from the
    // same bit stream.
    speex_bits_read_from(&m_bits, reinterpret_cast<const char*>(data), static_cast<int>(size));
    const std::uint32_t framesPerPacket = FramesPerPacket();
    // Five wideband frames need 5 × 320 = 1600 samples. The room is counted in the base's samples
    // per frame, while the decoder writes m_frameSize samples without knowing where the buffer
    // ends, so the loop checks the room before each frame.
    const std::uint32_t capacity =
        framesPerPacket * SamplesPerFrame() == 0 ? kFallbackSamples : framesPerPacket * SamplesPerFrame();
    std::vector<std::int16_t> pcm(capacity);
    std::uint32_t produced = 0;
    for (std::uint32_t frame = 0; frame < framesPerPacket && produced + m_frameSize <= capacity; ++frame) {
        // A nonzero result means the bits have run out or are corrupt; the frames decoded before
        // it are still returned.
        if (speex_decode_int(m_decoder, &m_bits, pcm.data() + produced) != 0) {
            break;
        }
        produced += m_frameSize;
        // True only if another frame is due and does not fit, so a packet that fills the buffer
        // exactly logs nothing.
        if (frame + 1 < framesPerPacket && produced + m_frameSize > capacity) {
            LogToClient(Controller(), kLogError, L"CAudioFilterSpeexDeflateWin32 buffer overflow");
            LogToClient(Controller(), kLogError, L"Decoding %d bytes packet of %d frames %d samples each", size,
                        framesPerPacket, SamplesPerFrame());
            LogToClient(Controller(), kLogError, L"After '%d' frame %d bytes decoded to buffer of %d size", frame + 1,
                        produced * 2, capacity * 2);
            break;
        }
    }
    return audio::CopySamples(pcm, produced);
}

// The requested length is ignored: the result is one whole packet of frames. Null in place of the
// bit stream makes the library extrapolate each frame from the sound before it.
AudioHeaderDesc CAudioFilterSpeexDeflateWin32::Conceal(std::uint32_t) {
    if (m_decoder == nullptr) {
        return {};
    }
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(FramesPerPacket()) * m_frameSize);
    std::uint32_t produced = 0;
    for (std::uint32_t frame = 0; frame < FramesPerPacket(); ++frame) {
        if (speex_decode_int(m_decoder, nullptr, pcm.data() + produced) != 0) {
            break;
        }
        produced += m_frameSize;
    }
    return audio::CopySamples(pcm, produced);
}

// Decode returns the samples of a packet at once, so there is nothing to hand out at the end of
// the stream.
AudioHeaderDesc CAudioFilterSpeexDeflateWin32::DrainDecoder() {
    return {};
}

std::wstring CAudioFilterSpeexDeflateWin32::GetCodecName() {
    return L"speex";
}
