#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio/CAudioFilterInflateBase.h"

struct OpusEncoder;
struct OpusRepacketizer;

// Encodes captured speech with Opus (mono, VOIP application) into packets of 120 ms whose frames the repacketizer
// joins. The stream header is 4 bytes: the rate (low byte first), the frames per packet and the frame length in
// ms. Runs on the capture thread, as its base.
class CAudioFilterOpusInflateWin32 : public CAudioFilterInflateBase {
public:
    // Every packet holds this much audio, in 20 ms frames, or in 5 ms frames for older mobile recipients when no
    // forward error correction is asked for.
    static constexpr std::uint32_t kPacketMs = 120;

    explicit CAudioFilterOpusInflateWin32(CClient* controller);
    ~CAudioFilterOpusInflateWin32() override;

    bool Configure(bool largePackets, bool lowDelayAllowed, int connectionRank, const CodecSettings& settings) override;
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    bool IsReady() override;
    int EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) override;
    AudioHeaderDesc FinishPacket(int lastFrameBytes) override;
    bool IsRestrictedLowDelay() override;
    std::wstring GetCodecName() override;

private:
    bool CreateEncoder(std::uint32_t rate, std::uint32_t framesPerPacket);
    void FreeEncoder();
    void CountError(int code);
    void LogErrors();

    OpusEncoder* m_encoder = nullptr;
    OpusRepacketizer* m_repacketizer = nullptr;  // only for packets of several frames
    int m_bitrate = 0;                           // 0 = the library's choice
    int m_complexity = -1;
    int m_packetLossPercent = -1;
    bool m_largePackets = false;
    bool m_vbr = true;
    bool m_fec = false;
    bool m_restrictedLowDelay = false;  // nothing sets it: the stream always uses the VOIP application
    int m_quality = 0;                  // kept from the settings; Opus has no use for it
    // The encoded frames of the packet being built, frame n at n × samplesPerFrame × 2; the repacketizer refers
    // to them until the packet is finished.
    std::vector<std::uint8_t> m_packetArea;
    int m_errorTotal = 0;
    std::array<int, 7> m_errors{};  // by error code, -1 first
    bool m_firstErrorLogged = false;
};
