#include "audio/CAudioFilterAmrDeflateWin32.h"

#include <opencore-amrnb/interf_dec.h>

#include <vector>

#include "audio/AmrFrames.h"
#include "audio/CodecBytes.h"

CAudioFilterAmrDeflateWin32::~CAudioFilterAmrDeflateWin32() {
    DestroyDecoder();
}

bool CAudioFilterAmrDeflateWin32::IsReady() {
    THREAD_MISC::CGuard guard(Lock());
    return m_decoder != nullptr;
}

std::shared_ptr<CAudioFilterDeflateBase> CAudioFilterAmrDeflateWin32::Clone() {
    return CloneAs<CAudioFilterAmrDeflateWin32>();
}

// Every new codec state starts a stream of one frame per packet until a packet tells otherwise, so a decoder
// started again, or a clone, learns its stream's frame count anew.
bool CAudioFilterAmrDeflateWin32::InitDecoder() {
    if (m_decoder != nullptr) {
        return false;
    }
    m_decoder = Decoder_Interface_init();
    if (m_decoder == nullptr) {
        return false;
    }
    m_probePending = true;
    SetStreamParams(AmrFrames::kSampleRate, AmrFrames::kFrameMs, 1);
    return true;
}

void CAudioFilterAmrDeflateWin32::DestroyDecoder() {
    if (m_decoder != nullptr) {
        Decoder_Interface_exit(m_decoder);
        m_decoder = nullptr;
    }
}

bool CAudioFilterAmrDeflateWin32::NeedsProbe() {
    THREAD_MISC::CGuard guard(Lock());
    return m_probePending;
}

void CAudioFilterAmrDeflateWin32::ProbePacket(const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t offset = 0;
    std::uint32_t frames = 0;
    while (offset < size && frames < AmrFrames::kMaxFramesPerPacket) {
        const std::uint32_t frameBytes = AmrFrames::FrameBytes(data[offset]);
        if (frameBytes > size - offset) {
            return;  // the next packet is probed again
        }
        offset += frameBytes;
        ++frames;
    }
    if (frames == 0) {
        return;
    }
    m_probePending = false;
    SetStreamParams(AmrFrames::kSampleRate, AmrFrames::kFrameMs, frames);
}

// The library unpacks each frame, takes the mode of the previous frame for a frame without data, and handles the
// decoder homing frame itself; frame types without a meaning for it leave their samples silent.
AudioHeaderDesc CAudioFilterAmrDeflateWin32::Decode(const std::uint8_t* data, std::uint32_t size) {
    if (m_decoder == nullptr) {
        return {};
    }
    std::vector<std::int16_t> pcm(AmrFrames::kMaxFramesPerPacket * AmrFrames::kSamplesPerFrame, 0);
    std::uint32_t offset = 0;
    std::uint32_t frames = 0;
    while (offset < size && frames < AmrFrames::kMaxFramesPerPacket) {
        const std::uint32_t frameBytes = AmrFrames::FrameBytes(data[offset]);
        ++frames;
        if (frameBytes > size - offset) {
            break;  // an incomplete frame ends the packet with a frame of silence
        }
        Decoder_Interface_Decode(m_decoder, data + offset, pcm.data() + (frames - 1) * AmrFrames::kSamplesPerFrame, 0);
        offset += frameBytes;
    }
    return audio::CopySamples(pcm, static_cast<std::size_t>(frames) * AmrFrames::kSamplesPerFrame);
}

AudioHeaderDesc CAudioFilterAmrDeflateWin32::Conceal(std::uint32_t) {
    return {};
}

AudioHeaderDesc CAudioFilterAmrDeflateWin32::DrainDecoder() {
    return {};
}

std::wstring CAudioFilterAmrDeflateWin32::GetCodecName() {
    return L"amr";
}
