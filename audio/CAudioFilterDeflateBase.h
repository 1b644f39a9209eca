#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "audio/CAudioFilterDefaultImpl.h"
#include "audio/CJitterBuffersManager.h"
#include "foundation/CLock.h"

class CClient;

// The decoder at the head of the playback chain of one incoming voice message. Received packets are kept in the
// sender's jitter buffer and decoded on the playback clock, one packet per packet duration; a missing packet is
// concealed and the PCM (16-bit mono at the codec's rate) is pushed downstream. Without jitter mode every packet
// is decoded as it arrives. The codecs supply the operations declared after `Clone`.
//
// Entered from the thread that receives packets (`ProcessBuffer`) and from the message manager's clock (`Pull`);
// every operation, the downstream pushes included, runs under the decoder's own re-entrant lock.
class CAudioFilterDeflateBase : public CAudioFilterDefaultImpl {
public:
    using SenderKey = CJitterBuffersManager::SenderKey;

    CAudioFilterDeflateBase(CClient* controller, bool useJitterBuffer,
                            std::shared_ptr<CJitterBuffersManager> jitterManager, SenderKey senderKey);

    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    // Plays out what the jitter buffer holds, ends the sender's stream and frees the codec; the callbacks of
    // packets never played are told they are done. A stopped decoder can be started again.
    void Stop() override;
    void Detach() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    void SetSource(const std::weak_ptr<CAudioFilter>& source) override;
    // The codec state exists; each codec answers under `Lock`.
    bool IsReady() override = 0;
    void ProcessBuffer(AudioBufferDesc buffer) override;
    void Flush() override;
    void Reset() override;
    void Pull() override;
    int ReservedQuery() override;
    bool NeedsData() override;
    int GetBuffered() override;
    void SetHeader(const AudioHeaderDesc& header) override;
    AudioHeaderDesc GetHeader() override;
    std::uint32_t GetPacketDuration() override;
    int GetPrefill() override;
    // Takes effect at the next stream parameters.
    void SetJitterMode(bool on) override;
    int GetPacketCount() override;

    // A decoder of the same codec and stream set-up, without codec state.
    virtual std::shared_ptr<CAudioFilterDeflateBase> Clone() = 0;
    // Creates the codec from the stored header; false when a codec exists or the header is refused.
    virtual bool InitDecoder() = 0;
    virtual void DestroyDecoder() = 0;
    // PCM standing in for one lost packet of `samples` samples; may be empty.
    virtual AudioHeaderDesc Conceal(std::uint32_t samples) = 0;
    virtual AudioHeaderDesc Decode(const std::uint8_t* data, std::uint32_t size) = 0;
    // PCM the codec still holds at the end of the stream; may be empty.
    virtual AudioHeaderDesc DrainDecoder() = 0;
    virtual std::wstring GetCodecName() = 0;
    // Whether packets tell stream parameters that the header does not.
    virtual bool NeedsProbe() { return false; }
    virtual void ProbePacket(const std::uint8_t* data, std::uint32_t size);

    CAudioFormat GetOutputFormat();

protected:
    // Called by the codecs once they know the stream: sets the parameters and, in jitter mode, takes the sender's
    // jitter buffer and the prefill its margin asks for.
    void SetStreamParams(std::uint32_t sampleRate, std::uint32_t frameMs, std::uint32_t framesPerPacket);

    // The decoder's critical section, which every operation holds.
    THREAD_MISC::CLock& Lock() { return m_lock; }
    const AudioHeaderDesc& StoredHeader() const { return m_header; }
    std::uint32_t FramesPerPacket() const { return m_framesPerPacket; }
    std::uint32_t SamplesPerFrame() const { return m_samplesPerFrame; }
    CClient* Controller() const { return m_controller; }

    // A new decoder of type `T` with this one's controller, jitter mode and manager, sender, header, format,
    // stream parameters and prefill.
    template <class T>
    std::shared_ptr<T> CloneAs() {
        auto clone = std::make_shared<T>(m_controller, false, m_jitterManager, m_senderKey);
        CopySetupTo(*clone);
        return clone;
    }

private:
    void CopySetupTo(CAudioFilterDeflateBase& clone);
    void ClearStream();
    void ReleaseJitterBuffer();
    void StorePacket(const AudioBufferDesc& buffer);
    void DecodeNow(const AudioBufferDesc& buffer);
    void PullDue();
    bool MayStartPlaying(std::uint64_t now) const;
    void ProduceNext();
    void PushPcm(const AudioHeaderDesc& pcm, std::uint64_t time);
    std::shared_ptr<ISoundBufferPlayCallback> TakeCallback(std::uint32_t index);

    THREAD_MISC::CLock m_lock;
    CClient* m_controller;
    std::shared_ptr<CJitterBuffer> m_jitterBuffer;  // the sender's buffer while a stream runs in jitter mode
    AudioHeaderDesc m_header;
    CAudioFormat m_outputFormat;
    std::uint32_t m_samplesPerFrame = 0;
    std::uint32_t m_frameMs = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint32_t m_framesPerPacket = 0;
    std::uint32_t m_maxIndex = 0;   // highest packet index received
    std::uint32_t m_nextIndex = 0;  // index of the packet played last, or being produced
    std::uint32_t m_prefill = 1;    // packets to wait for before playing starts
    bool m_playing = false;         // the wait for the prefill is over
    int m_decodedCount = 0;         // packets decoded or concealed and pushed
    bool m_useJitterBuffer;
    std::shared_ptr<CJitterBuffersManager> m_jitterManager;
    SenderKey m_senderKey;
    bool m_draining = false;
    // Callbacks that came with packets still in the jitter buffer, by packet index.
    std::map<std::uint32_t, std::shared_ptr<ISoundBufferPlayCallback>> m_callbacks;
    std::uint64_t m_nextDue = 0;  // tick (ms) at which the next packet is due; 0 = not scheduled
};
