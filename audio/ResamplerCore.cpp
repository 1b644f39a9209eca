#include "audio/ResamplerCore.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/CLogger.h"

using plat::BYTE;

namespace {

constexpr std::int64_t kTolerance = 11;

// a x b / c rounded to the nearest, in 64 bits; 0 for a zero divisor.
std::uint64_t MulDivRounded(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return c == 0 ? 0 : (a * b + c / 2) / c;
}

bool Plausible(std::uint32_t bytes, std::uint32_t expected) {
    return std::llabs(static_cast<std::int64_t>(bytes) - expected) <= kTolerance;
}

}  // namespace

ResamplerCore::ResamplerCore(CLogger* log) : m_log(log) {}

ResamplerCore::~ResamplerCore() = default;

void ResamplerCore::Init(const plat::WaveFormatRecord& input, const CAudioFormat& output) {
    THREAD_MISC::CGuard guard(m_lock);
    m_ready = true;
    m_output = output.ToWaveFormat();
    m_acm.CloseIfCollecting();
    m_acm.OpenOutput(m_output);
    m_speex = std::make_unique<CSpeexResampler>(input, m_output);
    m_input = input;
    m_inputRate = input.format.nSamplesPerSec;
    m_outputRate = m_output.nSamplesPerSec;
    m_conversions = {};
}

// The speexdsp converter runs only for a block whose CAcm result the rates do not explain: running it on every
// block as well would double the cost of the capture road for a result that is thrown away.
AudioHeaderDesc ResamplerCore::Process(const BYTE* data, std::uint32_t bytes) {
    AudioHeaderDesc acm;
    AudioHeaderDesc speex;
    std::uint32_t expected = 0;
    plat::DWORD inputRate = 0;
    plat::DWORD outputRate = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_acm.Write(m_input, data, bytes);
        ++m_conversions.acm;
        acm = TakeAcmOutput();
        expected = ExpectedBytes(bytes);
        if (Plausible(acm.length, expected)) {
            return acm;
        }
        if (m_speex && bytes > 0) {
            const std::uint32_t capacity = m_speex->OutputCapacity(bytes);
            speex.data = std::make_shared<std::uint8_t[]>(capacity);
            speex.length = m_speex->Convert(data, bytes, speex.data.get(), capacity);
            ++m_conversions.speex;
        }
        inputRate = m_inputRate;
        outputRate = m_outputRate;
    }
    Log(m_log, kLogError, L"Resampling %d=>%d failure, src %d,acm%d,spx%d,ver%d", inputRate, outputRate, bytes,
        acm.length, speex.length, expected);
    return Plausible(speex.length, expected) ? speex : acm;
}

ResamplerCore::Conversions ResamplerCore::ConversionsRun() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_conversions;
}

// Everything the CAcm has queued.
AudioHeaderDesc ResamplerCore::TakeAcmOutput() {
    AudioHeaderDesc output;
    plat::DWORD available = m_acm.GetAvailable();
    if (available > 0) {
        output.data = std::make_shared<std::uint8_t[]>(available);
        output.length = m_acm.Read(output.data.get(), available);
    }
    return output;
}

bool ResamplerCore::IsReady() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_ready;
}

void ResamplerCore::Stop() {
    THREAD_MISC::CGuard guard(m_lock);
    m_acm.CloseIfCollecting();
    m_speex.reset();
    m_inputRate = 1;
    m_outputRate = 1;
    m_ready = false;
}

std::uint32_t ResamplerCore::InputBytesFor(std::uint32_t outputBytes) {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_output.nBlockAlign == 0) {
        return 0;
    }
    const std::uint64_t frames = MulDivRounded(outputBytes / m_output.nBlockAlign, m_inputRate, m_outputRate);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * m_input.format.nBlockAlign, UINT32_MAX));
}

// (bytes / input block align) x output rate / input rate, rounded, in output block aligns.
std::uint32_t ResamplerCore::ExpectedBytes(std::uint32_t inputBytes) const {
    if (m_input.format.nBlockAlign == 0) {
        return 0;
    }
    const std::uint64_t frames = MulDivRounded(inputBytes / m_input.format.nBlockAlign, m_outputRate, m_inputRate);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * m_output.nBlockAlign, UINT32_MAX));
}
