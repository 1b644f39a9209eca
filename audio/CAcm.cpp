/*
 * Turns blocks of differing PCM formats into one output stream in a fixed format. In a collecting
 * object, Write appends matching blocks directly and passes others to a converting stage, whose
 * output is moved over before Write returns, so the bytes stay in input order. The stage cuts its
 * staged input into blocks, runs the converter on them and appends the results to its own output
 * buffer. Each object has its own lock, and the owner's is taken before the stage's. One of the
 * Open methods must succeed before Write accepts data; Close leaves unread output in place.
 */
#include "audio/CAcm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/audio/SpeexPcmConverter.h"

using plat::BYTE;
using plat::DWORD;

namespace {

constexpr DWORD kBlockSize = 65536;
constexpr DWORD kBufferSize = 655360;
constexpr DWORD kMaxOutputSize = 6553600;

// Formats are the same for this purpose when tag, channels, rate, bits and extra size agree.
bool SameFormat(const plat::WAVEFORMATEX& a, const plat::WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.wBitsPerSample == b.wBitsPerSample && a.cbSize == b.cbSize;
}

std::uint64_t ByteRate(const plat::WAVEFORMATEX& format) {
    return static_cast<std::uint64_t>(format.nBlockAlign) * format.nSamplesPerSec;
}

// The destination block holds the converted source block when the destination runs at the higher byte rate; it
// never exceeds what the output buffer could take.
DWORD DestinationBlockSize(const plat::WAVEFORMATEX& source, const plat::WAVEFORMATEX& destination) {
    const std::uint64_t from = ByteRate(source);
    const std::uint64_t to = ByteRate(destination);
    if (from == 0 || to <= from) {
        return kBlockSize;
    }
    // Rounds up so that a fraction of a byte still has room: going from 88200 to 96000 bytes per
    // second gives 71332 for a 65536-byte block.
    return static_cast<DWORD>(std::min<std::uint64_t>((kBlockSize * to + from - 1) / from, kMaxOutputSize));
}

}  // namespace

CAcm::CAcm(Mode mode) : m_mode(mode) {}

CAcm::~CAcm() {
    Close();
}

bool CAcm::OpenOutput(const plat::WAVEFORMATEX& format) {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_mode != Mode::Collecting || m_open || format.wFormatTag != plat::WAVE_FORMAT_PCM || format.cbSize != 0) {
        return false;
    }
    m_destination = plat::MakePcmFormat(format.wBitsPerSample, format.nChannels, format.nSamplesPerSec);
    // With both formats equal, Write can compare a block with m_source to tell whether it needs
    // the stage, and the stage converts to this same format.
    m_source = m_destination;
    m_output.assign(kBufferSize, 0);
    // Output left unread from an earlier opening is discarded here.
    m_outputFill = 0;
    m_flags = plat::ACM_STREAMCONVERTF_BLOCKALIGN;
    m_open = true;
    return true;
}

bool CAcm::OpenConversion(const plat::WaveFormatRecord& source, const plat::WaveFormatRecord& destination) {
    THREAD_MISC::CGuard guard(m_lock);
    const plat::WAVEFORMATEX& from = source.format;
    const bool readable = (from.wFormatTag == plat::WAVE_FORMAT_PCM && from.cbSize == 0) ||
                          from.wFormatTag == plat::WAVE_FORMAT_IEEE_FLOAT ||
                          from.wFormatTag == plat::WAVE_FORMAT_EXTENSIBLE;
    if (m_mode != Mode::Converting || m_open || !readable) {
        return false;
    }
    // Opened before the formats and buffers change, so a refused format leaves the object closed
    // and free for another attempt.
    m_conversion = plat::SpeexPcmConverter::Open(source, destination);
    if (!m_conversion) {
        return false;
    }
    m_source = source;
    m_destination = destination;
    m_sourceBlock.assign(kBlockSize, 0);
    m_destinationBlock.assign(DestinationBlockSize(source.format, destination.format), 0);
    m_staging.assign(kBufferSize, 0);
    m_stagingFill = 0;
    m_output.assign(kBufferSize, 0);
    m_outputFill = 0;
    m_flags = plat::ACM_STREAMCONVERTF_BLOCKALIGN;
    m_open = true;
    return true;
}

DWORD CAcm::Write(const plat::WaveFormatRecord& format, const BYTE* data, DWORD length) {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_open) {
        return 0;
    }
    // The stage is closed when a block arrives in the output format or in a format other than the
    // stage's. The closed stage object is kept, and the code below reopens it for the new format.
    if (m_stage && m_stage->IsOpen() &&
        (SameFormat(format.format, m_source.format) || !SameFormat(format.format, m_stage->m_source.format))) {
        CloseStage();
    }
    if (m_mode == Mode::Collecting && !SameFormat(format.format, m_source.format)) {
        if (!m_stage) {
            m_stage = std::make_unique<CAcm>(Mode::Converting);
        }
        if (!m_stage->IsOpen() && !m_stage->OpenConversion(format, m_source)) {
            return 0;
        }
        const DWORD accepted = m_stage->Write(format, data, length);
        MoveStageOutput();
        return accepted;
    }
    if (m_mode == Mode::Collecting) {
        return AppendOutput(data, length);
    }
    // ConvertStaged empties the staging buffer every time, so one call takes up to 655360 bytes;
    // the return value tells the caller how much of a longer block was taken.
    const DWORD staged = Stage(data, length);
    ConvertStaged();
    return staged;
}

DWORD CAcm::Read(BYTE* buffer, DWORD& length) {
    // The query path needs no lock because the count is atomic.
    if (buffer == nullptr || length == 0) {
        return m_outputFill;
    }
    THREAD_MISC::CGuard guard(m_lock);
    const DWORD count = std::min<DWORD>(length, m_outputFill);
    length = count;
    if (count == 0) {
        return 0;
    }
    std::memcpy(buffer, m_output.data(), count);
    // The rest moves to the front because both reading and appending count from offset 0; memmove
    // is needed since the two ranges may overlap.
    std::memmove(m_output.data(), m_output.data() + count, m_outputFill - count);
    m_outputFill -= count;
    return count;
}

void CAcm::Close() {
    THREAD_MISC::CGuard guard(m_lock);
    CloseLocked();
}

void CAcm::CloseIfConverting() {
    if (m_mode == Mode::Converting) {
        Close();
    }
}

void CAcm::CloseIfCollecting() {
    if (m_mode == Mode::Collecting) {
        Close();
    }
}

void CAcm::CloseLocked() {
    if (!m_open) {
        return;
    }
    // The stage's last output has to be moved over before the stage is destroyed below.
    if (m_stage && m_stage->IsOpen()) {
        CloseStage();
    }
    m_stage.reset();
    m_flags = plat::ACM_STREAMCONVERTF_END;
    if (m_mode == Mode::Converting) {
        ConvertStaged();
    }
    m_conversion.reset();
    m_open = false;
}

// Called with this object's lock held; the stage takes its own.
void CAcm::CloseStage() {
    m_stage->Close();
    MoveStageOutput();
}

// Called with this object's lock held, taking the stage's after it; the stage's output is appended straight from
// its buffer.
void CAcm::MoveStageOutput() {
    THREAD_MISC::CGuard guard(m_stage->m_lock);
    AppendOutput(m_stage->m_output.data(), m_stage->m_outputFill);
    m_stage->m_outputFill = 0;
}

// Grows the output up to its cap when the data does not fit; what still does not fit is dropped.
DWORD CAcm::AppendOutput(const BYTE* data, DWORD length) {
    const DWORD fill = m_outputFill;
    // The sum is taken in 64 bits so that it cannot wrap. With 6553000 bytes waiting, a block of
    // 1000 grows the buffer to its cap of 6553600, and 600 bytes are kept.
    if (m_output.size() - fill < length) {
        m_output.resize(std::min<std::uint64_t>(static_cast<std::uint64_t>(fill) + length, kMaxOutputSize));
    }
    const DWORD count = std::min<DWORD>(length, static_cast<DWORD>(m_output.size()) - fill);
    std::copy_n(data, count, m_output.begin() + fill);
    m_outputFill = fill + count;
    return count;
}

DWORD CAcm::Stage(const BYTE* data, DWORD length) {
    const DWORD count = std::min<DWORD>(length, static_cast<DWORD>(m_staging.size()) - m_stagingFill);
    std::copy_n(data, count, m_staging.begin() + m_stagingFill);
    m_stagingFill += count;
    return count;
}

// Converts the staged input in blocks; a remainder the converter does not take (a part of a frame) is dropped.
void CAcm::ConvertStaged() {
    DWORD position = 0;
    while (position < m_stagingFill) {
        const DWORD chunk = std::min(kBlockSize, m_stagingFill - position);
        std::copy_n(m_staging.begin() + position, chunk, m_sourceBlock.begin());
        const plat::WaveConversionResult result = m_conversion->Convert(
            m_sourceBlock.data(), chunk, m_destinationBlock.data(), static_cast<DWORD>(m_destinationBlock.size()),
            m_flags | plat::ACM_STREAMCONVERTF_BLOCKALIGN);
        AppendOutput(m_destinationBlock.data(), result.destinationUsed);
        // Without this exit, a remainder the converter does not take would be offered to it
        // forever.
        if (result.sourceUsed == 0) {
            break;
        }
        m_flags = plat::ACM_STREAMCONVERTF_BLOCKALIGN;
        // Bytes of a block that the converter left over are offered again at the start of the next
        // one.
        position += result.sourceUsed;
    }
    m_stagingFill = 0;
}
