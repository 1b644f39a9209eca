#pragma once

#include <cstdint>
#include <memory>

#include "audio/AudioHeaderDesc.h"
#include "audio/CAcm.h"
#include "audio/CAudioFormat.h"
#include "audio/CSpeexResampler.h"
#include "foundation/CLock.h"

class CLogger;

// Converts PCM blocks between two formats that may differ in rate, channels and sample type. Each block goes
// through the CAcm (the PCM converter), whose result is handed out when its length is within 11 bytes of what the
// rates predict; only otherwise does the block also go through the CSpeexResampler, whose result is handed out
// when its length fits, the CAcm's when neither does. This is the whole of
// the resampler but its log owner, so that it also serves the sound-file streams, which have none.
// Every operation takes the lock; the owner calls from its own thread.
class ResamplerCore {
public:
    // The blocks each converter has converted since Init.
    struct Conversions {
        std::uint64_t acm = 0;
        std::uint64_t speex = 0;
    };

    // A null log writes nothing.
    explicit ResamplerCore(CLogger* log = nullptr);
    ~ResamplerCore();
    ResamplerCore(const ResamplerCore&) = delete;
    ResamplerCore& operator=(const ResamplerCore&) = delete;

    // The output is integer PCM, the only format the CAcm writes.
    void Init(const plat::WaveFormatRecord& input, const CAudioFormat& output);
    // The converted bytes; empty when neither converter produced any.
    AudioHeaderDesc Process(const plat::BYTE* data, std::uint32_t bytes);
    void Stop();
    // Between Init and Stop.
    bool IsReady();
    // The input bytes that give `outputBytes`: whole output frames scaled by the rates, in whole input frames.
    std::uint32_t InputBytesFor(std::uint32_t outputBytes);
    // What the road has cost so far, in conversions.
    Conversions ConversionsRun();

private:
    AudioHeaderDesc TakeAcmOutput();
    std::uint32_t ExpectedBytes(std::uint32_t inputBytes) const;

    THREAD_MISC::CLock m_lock;
    CLogger* m_log;
    CAcm m_acm;
    std::unique_ptr<CSpeexResampler> m_speex;
    plat::WaveFormatRecord m_input;
    plat::WAVEFORMATEX m_output;
    plat::DWORD m_inputRate = 1;
    plat::DWORD m_outputRate = 1;
    bool m_ready = false;
    Conversions m_conversions;
};
