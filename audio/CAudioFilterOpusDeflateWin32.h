#pragma once

#include <cstdint>
#include <vector>

#include "audio/CAudioFilterDeflateBase.h"

struct OpusDecoder;

// Decodes an Opus stream described by the 4-byte header its encoder wrote. A single lost packet is rebuilt from
// the forward error correction of the packet after it; a loss followed by another loss, or by the end of the
// stream, is concealed. Runs under its base's lock.
class CAudioFilterOpusDeflateWin32 : public CAudioFilterDeflateBase {
public:
    using CAudioFilterDeflateBase::CAudioFilterDeflateBase;
    ~CAudioFilterOpusDeflateWin32() override;

    bool IsReady() override;
    std::shared_ptr<CAudioFilterDeflateBase> Clone() override;
    bool InitDecoder() override;
    void DestroyDecoder() override;
    AudioHeaderDesc Conceal(std::uint32_t samples) override;
    AudioHeaderDesc Decode(const std::uint8_t* data, std::uint32_t size) override;
    AudioHeaderDesc DrainDecoder() override;
    std::wstring GetCodecName() override;

private:
    AudioHeaderDesc ConcealPendingLoss();

    OpusDecoder* m_decoder = nullptr;
    std::uint32_t m_pendingLoss = 0;  // samples of a lost packet still waiting to be restored
    std::vector<std::int16_t> m_pcm;  // the decoder's room, made for the largest packet
};
