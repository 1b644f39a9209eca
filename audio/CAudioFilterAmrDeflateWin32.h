#pragma once

#include <cstdint>

#include "audio/CAudioFilterDeflateBase.h"

// Decodes AMR narrowband packets of storage-format frames. The stream has no header: the frame count of a packet
// is learnt from the first packet that parses whole. AMR brings no concealment of its own here. Runs under its
// base's lock.
class CAudioFilterAmrDeflateWin32 : public CAudioFilterDeflateBase {
public:
    using CAudioFilterDeflateBase::CAudioFilterDeflateBase;
    ~CAudioFilterAmrDeflateWin32() override;

    bool IsReady() override;
    std::shared_ptr<CAudioFilterDeflateBase> Clone() override;
    bool InitDecoder() override;
    void DestroyDecoder() override;
    AudioHeaderDesc Conceal(std::uint32_t samples) override;
    AudioHeaderDesc Decode(const std::uint8_t* data, std::uint32_t size) override;
    AudioHeaderDesc DrainDecoder() override;
    std::wstring GetCodecName() override;
    bool NeedsProbe() override;
    void ProbePacket(const std::uint8_t* data, std::uint32_t size) override;

private:
    void* m_decoder = nullptr;
    bool m_probePending = true;  // until the frame count of the stream is known
};
