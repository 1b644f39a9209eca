#pragma once

#include <speex/speex_bits.h>

#include <cstdint>

#include "audio/CAudioFilterDeflateBase.h"

// Decodes a Speex stream described by its Speex header packet; every packet carries the header's number of frames
// in one bit stream, and a lost packet is filled in by the library's concealment. Runs under its base's lock.
class CAudioFilterSpeexDeflateWin32 : public CAudioFilterDeflateBase {
public:
    using CAudioFilterDeflateBase::CAudioFilterDeflateBase;
    ~CAudioFilterSpeexDeflateWin32() override;

    bool IsReady() override;
    std::shared_ptr<CAudioFilterDeflateBase> Clone() override;
    bool InitDecoder() override;
    void DestroyDecoder() override;
    AudioHeaderDesc Conceal(std::uint32_t samples) override;
    AudioHeaderDesc Decode(const std::uint8_t* data, std::uint32_t size) override;
    AudioHeaderDesc DrainDecoder() override;
    std::wstring GetCodecName() override;

private:
    void* m_decoder = nullptr;
    SpeexBits m_bits{};
    std::uint32_t m_frameSize = 0;  // samples the decoder writes per frame
};
