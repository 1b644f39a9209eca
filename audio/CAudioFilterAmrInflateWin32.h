#pragma once

#include <cstdint>

#include "audio/CAudioFilterInflateBase.h"

// Encodes captured speech with AMR narrowband (8000 Hz, 20 ms frames) into packets of storage-format frames. The
// stream has no header. Runs on the capture thread, as its base.
class CAudioFilterAmrInflateWin32 : public CAudioFilterInflateBase {
public:
    // The encoder's defaults, which the controller also writes into the settings.
    static constexpr std::uint32_t kDefaultFramesPerPacket = 5;
    static constexpr int kDefaultBitrate = 12200;
    static constexpr bool kDefaultDtx = true;

    explicit CAudioFilterAmrInflateWin32(CClient* controller);
    ~CAudioFilterAmrInflateWin32() override;

    // 0 gives 1, more than 9 gives 10.
    void SetFramesPerPacket(std::uint32_t frames);
    // The lowest mode whose bit rate reaches `bitrate`; 0 and anything above 12200 give 12200 (mode 7).
    void SetBitrate(int bitrate);
    void SetDtx(bool on);

    bool Configure(bool largePackets, bool lowDelayAllowed, int connectionRank, const CodecSettings& settings) override;
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    bool IsReady() override;
    int EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) override;
    AudioHeaderDesc FinishPacket(int lastFrameBytes) override;
    bool IsRestrictedLowDelay() override;
    std::wstring GetCodecName() override;

private:
    void FreeEncoder();

    void* m_encoder = nullptr;
    std::uint32_t m_framesPerPacket = 10;
    int m_mode = 7;
    bool m_dtx = kDefaultDtx;
    std::uint32_t m_packetBytes = 0;  // bytes of the packet built so far in the base's packet buffer
};
