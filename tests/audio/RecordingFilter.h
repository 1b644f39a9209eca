#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/CAudioFilterDefaultImpl.h"
#include "audio/IVoiceMessageNode.h"

namespace test {

// A filter at the end of a test chain: keeps a copy of every buffer it receives, counts the requests that reach
// it and answers the queries with values the test sets.
class RecordingFilter : public CAudioFilterDefaultImpl {
public:
    struct Received {
        std::vector<std::uint8_t> bytes;
        const std::uint8_t* data = nullptr;  // the payload array itself, to tell shared from copied
        std::uint32_t index = 0;
        std::uint64_t time = 0;
        std::uint32_t duration = 0;
        const CAudioFormat* format = nullptr;
        std::shared_ptr<ISoundBufferPlayCallback> callback;
    };

    void ProcessBuffer(AudioBufferDesc buffer) override;
    void SetSource(const std::weak_ptr<CAudioFilter>& source) override;
    void Flush() override { ++flushes; }
    void Reset() override { ++resets; }
    void Pull() override;
    void SetHeader(const AudioHeaderDesc& header) override { this->header = header; }
    AudioHeaderDesc GetHeader() override { return header; }
    bool NeedsData() override { return needsData; }
    int GetBuffered() override { return buffered; }
    std::uint32_t GetPacketDuration() override { return packetDuration; }
    int GetPrefill() override { return prefill; }
    void SetJitterMode(bool on) override { jitterMode = on; }
    int GetPacketCount() override { return packetCount; }
    void Detach() override { ++detaches; }

    std::vector<Received> received;
    std::weak_ptr<CAudioFilter> source;
    AudioHeaderDesc header;
    int flushes = 0;
    int resets = 0;
    int pulls = 0;
    int detaches = 0;
    bool needsData = true;
    int buffered = 0;
    std::uint32_t packetDuration = 0;
    int prefill = 0;
    bool jitterMode = false;
    int packetCount = 0;
};

// A recording filter that also stands for a voice message, as the splitter sees one.
class FakeVoiceMessage : public RecordingFilter, public IVoiceMessageNode {
public:
    explicit FakeVoiceMessage(bool wantsEnd = true) : wantsEnd(wantsEnd) {}

    void SetChain(const std::shared_ptr<CAudioChain>& chain) override { this->chain = chain; }
    bool WantsEndNotification() override { return wantsEnd; }

    bool wantsEnd;
    std::shared_ptr<CAudioChain> chain;
};

// A buffer of 16-bit samples in `format`.
AudioBufferDesc MakeSamples(const std::vector<std::int16_t>& samples, const CAudioFormat* format,
                            std::uint32_t index = 0);
AudioBufferDesc MakeBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t index = 0);
std::vector<std::int16_t> SamplesOf(const std::vector<std::uint8_t>& bytes);

}  // namespace test
