#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/CAudioFilterDefaultImpl.h"
#include "audio/CResampler.h"
#include "audio/CodecSettings.h"

class CClient;

// The encoder of a capture chain. Captured PCM is resampled to the codec's rate when it differs, cut into codec
// frames, and a fixed number of encoded frames make one packet, pushed downstream with its index and duration.
// At the end of the stream a partial frame is completed with silence and the partial packet is pushed. The codecs
// supply the operations declared after `GetPacketCount`.
//
// No lock of its own: after `Configure` and `Start`, which the controller calls before capture runs, only the
// capture thread enters it.
class CAudioFilterInflateBase : public CAudioFilterDefaultImpl {
public:
    explicit CAudioFilterInflateBase(CClient* controller);

    // Drops the destination and the resampler; each codec first finishes the stream and frees its codec.
    void Stop() override;
    void ProcessBuffer(AudioBufferDesc buffer) override;
    void Flush() override;
    // The codec state exists.
    bool IsReady() override = 0;
    bool NeedsData() override;
    AudioHeaderDesc GetHeader() override;
    std::uint32_t GetPacketDuration() override;
    int GetPrefill() override;
    int ReservedQuery() override;
    void SetJitterMode(bool on) override;
    int GetPacketCount() override;

    // Encodes one frame; the codec keeps or appends the bytes. Returns the byte count the frame contributes.
    virtual int EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) = 0;
    // The packet built from the frames since the last call; empty when they hold nothing to send.
    virtual AudioHeaderDesc FinishPacket(int lastFrameBytes) = 0;
    virtual bool IsRestrictedLowDelay() = 0;
    virtual std::wstring GetCodecName() = 0;
    // Chooses the stream's parameters before `Start`: `largePackets` when some recipient is an older mobile
    // device, `lowDelayAllowed` when every recipient and the settings allow low delay, `connectionRank` the
    // lowest rank (0 to 100) of the client and the recipients.
    virtual bool Configure(bool largePackets, bool lowDelayAllowed, int connectionRank,
                           const CodecSettings& settings) = 0;

    // The format the encoder takes: after `Configure`, the capture rate it asks for.
    const CAudioFormat& GetOutputFormat() const { return m_outputFormat; }

protected:
    // Called by the codecs at `Start`.
    void SetParams(std::uint32_t sampleRate, std::uint32_t frameMs, std::uint32_t framesPerPacket);
    void SetOwnHeader(const void* bytes, std::uint32_t length);
    void SetOutputRate(std::uint32_t sampleRate) { m_outputFormat.sampleRate = sampleRate; }
    // Encodes what is pending and pushes the last, partial packet; run by each codec's `Stop` before it frees
    // its codec.
    void FinishStream();

    // The frame being encoded: its position in the packet being built.
    std::uint32_t CurrentFrame() const { return m_framesInPacket; }
    std::uint32_t SamplesPerFrame() const { return m_samplesPerFrame; }
    // Working space of sampleRate / 1000 × frameMs × framesPerPacket × 2 bytes.
    std::span<std::uint8_t> PacketBuffer() { return m_packetBuffer; }
    CClient* Controller() const { return m_controller; }

private:
    AudioHeaderDesc Resample(const AudioBufferDesc& buffer);
    void Accumulate(const std::int16_t* samples, std::uint32_t count,
                    const std::shared_ptr<ISoundBufferPlayCallback>& callback);
    void PushPacket(const AudioHeaderDesc& packet, std::uint32_t frames,
                    std::shared_ptr<ISoundBufferPlayCallback> callback);

    CClient* m_controller;
    std::shared_ptr<ISoundBufferPlayCallback> m_pendingCallback;  // of input that has not yet completed a packet
    AudioHeaderDesc m_header;
    CAudioFormat m_outputFormat{16, 1, 0};
    std::uint32_t m_samplesPerFrame = 0;
    std::uint32_t m_frameMs = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint32_t m_framesPerPacket = 0;
    std::uint32_t m_pendingSamples = 0;       // samples already in the frame buffer
    int m_packetCount = 0;                    // packets pushed; the index of the next one
    std::uint32_t m_framesInPacket = 0;       // frames encoded into the packet being built
    std::unique_ptr<CResampler> m_resampler;  // made at the first buffer at another rate
    std::vector<std::int16_t> m_frameBuffer;
    std::vector<std::uint8_t> m_packetBuffer;
};
