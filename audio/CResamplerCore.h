#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/CAcm.h"
#include "audio/CSpeexResampler.h"
#include "foundation/CLock.h"

class CLogger;

// Converts PCM blocks between two formats that may differ in rate, channels and sample type. Each block goes
// through both converters, the CAcm (the PCM converter) and the CSpeexResampler; the first result whose length
// is within 11 bytes of what the rates predict is handed out, the CAcm's when neither is. This is the whole of
// the resampler but its log owner and its shared result buffer, so that it also serves the sound-file streams.
// Every operation takes the lock; the owner calls from its own thread.
class CResamplerCore {
public:
    // A null log writes nothing.
    explicit CResamplerCore(CLogger* log = nullptr);
    ~CResamplerCore();
    CResamplerCore(const CResamplerCore&) = delete;
    CResamplerCore& operator=(const CResamplerCore&) = delete;

    void Init(const plat::WaveFormatRecord& input, const plat::WAVEFORMATEX& output);
    std::vector<plat::BYTE> Process(const plat::BYTE* data, std::uint32_t bytes);
    void Stop();
    // Between Init and Stop.
    bool IsReady();
    // The input bytes that give `outputBytes`: whole output frames scaled by the rates, in whole input frames.
    std::uint32_t InputBytesFor(std::uint32_t outputBytes);

private:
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
};
