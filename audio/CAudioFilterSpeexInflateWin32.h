#pragma once

#include <speex/speex_bits.h>

#include <cstdint>
#include <vector>

#include "audio/CAudioFilterInflateBase.h"

// Encodes captured speech with Speex, narrowband, wideband or ultra-wideband by the capture rate; the frames of a
// packet share one bit stream. The stream header is the standard Speex header packet. Runs on the capture thread,
// as its base.
class CAudioFilterSpeexInflateWin32 : public CAudioFilterInflateBase {
public:
    // The encoder's defaults, which the controller also writes into the settings.
    static constexpr std::uint32_t kDefaultFramesPerPacket = 5;
    static constexpr int kDefaultBitrate = 0;
    static constexpr int kDefaultQuality = 8;
    static constexpr int kDefaultComplexity = 4;
    static constexpr int kDefaultPacketLossPercent = 10;
    static constexpr bool kDefaultVbr = true;

    explicit CAudioFilterSpeexInflateWin32(CClient* controller);
    ~CAudioFilterSpeexInflateWin32() override;

    bool Configure(bool largePackets, bool lowDelayAllowed, int connectionRank, const CodecSettings& settings) override;
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    bool IsReady() override;
    int EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) override;
    AudioHeaderDesc FinishPacket(int lastFrameBytes) override;
    bool IsRestrictedLowDelay() override;
    std::wstring GetCodecName() override;

private:
    void SetRequests(std::uint32_t rate);
    void FreeEncoder();

    void* m_encoder = nullptr;
    SpeexBits m_bits{};
    std::uint32_t m_framesPerPacket = kDefaultFramesPerPacket;
    int m_bitrate = kDefaultBitrate;  // 0 = not set
    int m_quality = kDefaultQuality;
    int m_complexity = kDefaultComplexity;
    int m_packetLossPercent = kDefaultPacketLossPercent;
    bool m_vbr = kDefaultVbr;
    std::vector<std::int16_t> m_frame;  // one codec frame, as the encoder reads it
};
