#include "audio/CAcmStreamer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/audio/WaveConversions.h"

using plat::BYTE;
using plat::DWORD;
using plat::WAVEFORMATEX;

namespace {

constexpr DWORD kRawBlockSize = 65536;
constexpr DWORD kFirstBlockSize = 16384;
constexpr DWORD kLastBlockSize = 65535;

bool IsUsable(const CAudioFormat& format) {
    return (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           (format.channels == 1 || format.channels == 2) && format.sampleRate != 0;
}

// Bytes per frame, at least 1, for cutting data into whole frames.
std::uint32_t FrameStep(const CAudioFormat& format) {
    return std::max(1u, format.GetBytesPerFrame());
}

// In 64 bits: a file's rate may be anything.
std::uint64_t BytesPerSecond(const CAudioFormat& format) {
    return static_cast<std::uint64_t>(format.GetBytesPerFrame()) * format.sampleRate;
}

std::uint32_t ClampCount(double bytes) {
    if (!(bytes > 0)) {
        return 0;
    }
    return bytes >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : static_cast<std::uint32_t>(bytes);
}

// `length` bytes of `value`.
AudioHeaderDesc Silence(std::uint32_t length, BYTE value) {
    AudioHeaderDesc silence{std::make_shared<std::uint8_t[]>(length), length};
    std::memset(silence.data.get(), value, length);
    return silence;
}

}  // namespace

CAcmStreamer::CAcmStreamer(std::wstring fileName, const CAudioFormat& requested)
    : IAudioFileStream(std::move(fileName)), m_requested(requested) {}

CAcmStreamer::~CAcmStreamer() {
    if (m_resampler) {
        m_resampler->Stop();
    }
}

void CAcmStreamer::SetUpConversion(const plat::WaveFormatRecord& source) {
    CAudioFormat requested = m_requested;
    if (!IsUsable(requested)) {
        requested = CAudioFormat(source.format);
        if (source.format.wFormatTag == plat::WAVE_FORMAT_PCM) {
            // Raw reads pass straight through, in blocks of whole frames.
            m_output = requested;
            const DWORD frameBytes = FrameStep(m_output);
            m_sourceBlockSize = std::max(frameBytes, kRawBlockSize / frameBytes * frameBytes);
            m_destinationBlockSize = m_sourceBlockSize;
            return;
        }
        requested.bitsPerSample = 16;
    }
    // Integer PCM whatever the request's float flag says.
    const WAVEFORMATEX target = plat::MakePcmFormat(static_cast<plat::WORD>(requested.bitsPerSample),
                                                    static_cast<plat::WORD>(requested.channels), requested.sampleRate);
    const CAudioFormat output(target);
    m_converted = ChooseConversionFormat(source, target);
    m_conversion = plat::OpenWaveConversion(source, m_converted);
    if (!m_conversion) {
        SetValid(false);
        return;
    }
    if (m_converted.nChannels != target.nChannels || m_converted.nSamplesPerSec != target.nSamplesPerSec) {
        m_resampler = std::make_unique<ResamplerCore>();
        m_resampler->Init(m_converted, output);
    }
    m_output = output;
    if (!FindBlockSizes()) {
        m_conversion.reset();
        SetValid(false);
    }
}

// The target itself when a converter makes it in one step; otherwise the target's sample size at the source's
// channels and rate, or at the source's channels and the target's rate, leaving the rest to the resampler.
WAVEFORMATEX CAcmStreamer::ChooseConversionFormat(const plat::WaveFormatRecord& source,
                                                  const WAVEFORMATEX& target) const {
    if (plat::QueryWaveConversion(source, target)) {
        return target;
    }
    const WAVEFORMATEX sourceRate =
        plat::MakePcmFormat(target.wBitsPerSample, source.format.nChannels, source.format.nSamplesPerSec);
    if (plat::QueryWaveConversion(source, sourceRate)) {
        return sourceRate;
    }
    const WAVEFORMATEX targetRate =
        plat::MakePcmFormat(target.wBitsPerSample, source.format.nChannels, target.nSamplesPerSec);
    if (plat::QueryWaveConversion(source, targetRate)) {
        return targetRate;
    }
    return target;
}

// The first source block size from 16384 up for which the conversion names a destination size.
bool CAcmStreamer::FindBlockSizes() {
    for (DWORD size = kFirstBlockSize; size <= kLastBlockSize; ++size) {
        if (const DWORD destination = m_conversion->SizeBySource(size)) {
            m_sourceBlockSize = size;
            m_destinationBlockSize = destination;
            return true;
        }
    }
    return false;
}

std::string CAcmStreamer::GetError() const {
    if (!IsValid()) {
        return "invalid audio stream";
    }
    if (BytesPerSecond(m_output) == 0) {
        return "invalid audio format";
    }
    return {};
}

AudioFileChunk CAcmStreamer::ReadSeconds(double seconds) {
    return ReadBytes(ClampCount(seconds * static_cast<double>(BytesPerSecond(m_output))));
}

AudioFileChunk CAcmStreamer::ReadFrames(std::uint32_t frames) {
    return ReadBytes(ClampCount(static_cast<double>(frames) * m_output.GetBytesPerFrame()));
}

// With a resampler the held bytes are in the converted format, so the request is measured in that format's
// bytes and cut at its frames; the resampler then turns them into the output format.
AudioFileChunk CAcmStreamer::ReadBytes(std::uint32_t count) {
    if (m_resampler) {
        return MakeChunk(ReadResampled(count));
    }
    while (HeldBytes() < count && !IsEnd() && ConvertNextBlock()) {
    }
    if (HeldBytes() == 0) {
        return MakeChunk({});
    }
    return MakeChunk(Gather(count, FrameStep(m_output)));
}

// The input bytes for `count` are rounded to whole frames, and the resampler's output for them may pass what the
// rates predict: what passes `count` in whole frames is kept and handed out first by the next read, so that no
// chunk is longer than asked for and no sample is lost.
AudioHeaderDesc CAcmStreamer::ReadResampled(std::uint32_t count) {
    std::vector<BYTE> bytes = std::exchange(m_resampledSurplus, {});
    if (bytes.size() < count) {
        const std::uint32_t wanted = m_resampler->InputBytesFor(count - static_cast<std::uint32_t>(bytes.size()));
        while (HeldBytes() < wanted && !IsEnd() && ConvertNextBlock()) {
        }
        if (HeldBytes() > 0) {
            const AudioHeaderDesc gathered = Gather(wanted, FrameStep(CAudioFormat(m_converted)));
            AudioHeaderDesc converted = m_resampler->Process(gathered.data.get(), gathered.length);
            if (converted.length == 0 && gathered.length == 2 && count == 2) {
                converted = Silence(2, m_output.bitsPerSample == 8 ? 0x80 : 0);
            }
            bytes.insert(bytes.end(), converted.data.get(), converted.data.get() + converted.length);
        }
    }
    const std::uint32_t frame = FrameStep(m_output);
    const std::size_t handed = std::min<std::size_t>(bytes.size(), count / frame * frame);
    m_resampledSurplus.assign(bytes.begin() + static_cast<std::ptrdiff_t>(handed), bytes.end());
    AudioHeaderDesc chunk{std::make_shared<std::uint8_t[]>(handed), static_cast<std::uint32_t>(handed)};
    std::copy_n(bytes.begin(), handed, chunk.data.get());
    return chunk;
}

// Each block keeps only the bytes it produced, and a block that produced nothing is not kept: a converter's
// destination block is sized for the worst case, many times what a source block usually gives.
bool CAcmStreamer::ConvertNextBlock() {
    m_sourceBlock.resize(m_sourceBlockSize);
    const DWORD read = ReadRaw(m_sourceBlock.data(), m_sourceBlockSize);
    if (!m_conversion) {
        // A part of a frame at the end of the data is dropped, as a converter would.
        const DWORD frameBytes = FrameStep(m_output);
        return Keep(m_sourceBlock.data(), read / frameBytes * frameBytes);
    }
    if (read == 0) {
        return false;
    }
    const DWORD flags = IsEnd() ? plat::ACM_STREAMCONVERTF_END : plat::ACM_STREAMCONVERTF_BLOCKALIGN;
    m_destinationBlock.resize(m_destinationBlockSize);
    const DWORD produced =
        m_conversion->Convert(m_sourceBlock.data(), read, m_destinationBlock.data(), m_destinationBlockSize, flags)
            .destinationUsed;
    Keep(m_destinationBlock.data(), produced);
    return true;
}

bool CAcmStreamer::Keep(const BYTE* bytes, DWORD length) {
    if (length == 0) {
        return false;
    }
    m_pending.push_back({std::vector<BYTE>(bytes, bytes + length), 0, length});
    return true;
}

std::uint64_t CAcmStreamer::HeldBytes() const {
    std::uint64_t held = 0;
    for (const PendingBlock& block : m_pending) {
        held += block.used;
    }
    return held;
}

std::uint64_t CAcmStreamer::MemoryHeld() const {
    std::uint64_t held = 0;
    for (const PendingBlock& block : m_pending) {
        held += block.bytes.capacity();
    }
    return held;
}

// Takes whole blocks from the front while they fit into `count`, and of the block that would pass it only as
// much as reaches `count` in whole frames.
AudioHeaderDesc CAcmStreamer::Gather(std::uint32_t count, std::uint32_t frameBytes) {
    AudioHeaderDesc gathered;
    gathered.data = std::make_shared<std::uint8_t[]>(std::min<std::uint64_t>(count, HeldBytes()));
    while (!m_pending.empty()) {
        PendingBlock& block = m_pending.front();
        DWORD take = block.used;
        if (static_cast<std::uint64_t>(gathered.length) + take > count) {
            take = (count - gathered.length) / frameBytes * frameBytes;
        }
        std::memcpy(gathered.data.get() + gathered.length, block.bytes.data() + block.offset, take);
        gathered.length += take;
        block.offset += take;
        block.used -= take;
        if (block.used != 0) {
            break;
        }
        m_pending.pop_front();
    }
    return gathered;
}

AudioFileChunk CAcmStreamer::MakeChunk(const AudioHeaderDesc& bytes) const {
    AudioFileChunk chunk;
    chunk.format = m_output;
    if (!bytes.IsEmpty()) {
        chunk.data = bytes.data;
        chunk.length = bytes.length;
    }
    return chunk;
}
