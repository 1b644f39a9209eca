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

bool IsUsable(const WAVEFORMATEX& format) {
    return (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec != 0;
}

std::uint32_t BytesPerFrame(const WAVEFORMATEX& format) {
    return format.wBitsPerSample / 8u * format.nChannels;
}

// Bytes per frame, at least 1, for cutting data into whole frames.
std::uint32_t FrameStep(const WAVEFORMATEX& format) {
    return std::max(1u, BytesPerFrame(format));
}

std::uint64_t BytesPerSecond(const WAVEFORMATEX& format) {
    return static_cast<std::uint64_t>(BytesPerFrame(format)) * format.nSamplesPerSec;
}

std::uint32_t ClampCount(double bytes) {
    if (!(bytes > 0)) {
        return 0;
    }
    return bytes >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : static_cast<std::uint32_t>(bytes);
}

}  // namespace

CAcmStreamer::CAcmStreamer(std::wstring fileName, const WAVEFORMATEX& requested)
    : IAudioFileStream(std::move(fileName)), m_requested(requested) {}

CAcmStreamer::~CAcmStreamer() {
    if (m_resampler) {
        m_resampler->Stop();
    }
}

void CAcmStreamer::SetUpConversion(const plat::WaveFormatRecord& source) {
    WAVEFORMATEX requested = m_requested;
    if (!IsUsable(requested)) {
        requested =
            plat::MakePcmFormat(source.format.wBitsPerSample, source.format.nChannels, source.format.nSamplesPerSec);
        if (source.format.wFormatTag == plat::WAVE_FORMAT_PCM) {
            // Raw reads pass straight through, in blocks of whole frames.
            m_output = source.format;
            const DWORD frameBytes = FrameStep(m_output);
            m_sourceBlockSize = std::max(frameBytes, kRawBlockSize / frameBytes * frameBytes);
            m_destinationBlockSize = m_sourceBlockSize;
            return;
        }
        requested.wBitsPerSample = 16;
    }
    const WAVEFORMATEX target =
        plat::MakePcmFormat(requested.wBitsPerSample, requested.nChannels, requested.nSamplesPerSec);
    m_converted = ChooseConversionFormat(source, target);
    m_conversion = plat::OpenWaveConversion(source, m_converted);
    if (!m_conversion) {
        SetValid(false);
        return;
    }
    if (m_converted.nChannels != target.nChannels || m_converted.nSamplesPerSec != target.nSamplesPerSec) {
        m_resampler = std::make_unique<CResamplerCore>();
        m_resampler->Init(m_converted, target);
    }
    m_output = target;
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
    return ReadBytes(ClampCount(static_cast<double>(frames) * BytesPerFrame(m_output)));
}

// With a resampler the held bytes are in the converted format, so the request is measured in that format's
// bytes and cut at its frames; the resampler then turns them into the output format.
AudioFileChunk CAcmStreamer::ReadBytes(std::uint32_t count) {
    const std::uint32_t wanted = m_resampler ? m_resampler->InputBytesFor(count) : count;
    while (HeldBytes() < wanted && !IsEnd() && ConvertNextBlock()) {
    }
    if (HeldBytes() == 0) {
        return MakeChunk({});
    }
    const std::uint32_t frameBytes = FrameStep(m_resampler ? m_converted : m_output);
    std::vector<BYTE> gathered = Gather(wanted, frameBytes);
    if (!m_resampler) {
        return MakeChunk(gathered);
    }
    std::vector<BYTE> converted = m_resampler->Process(gathered.data(), static_cast<std::uint32_t>(gathered.size()));
    if (converted.empty() && gathered.size() == 2 && count == 2) {
        converted.assign(2, m_output.wBitsPerSample == 8 ? 0x80 : 0);
    }
    return MakeChunk(converted);
}

bool CAcmStreamer::ConvertNextBlock() {
    PendingBlock block;
    if (!m_conversion) {
        // A part of a frame at the end of the data is dropped, as a converter would.
        const DWORD frameBytes = FrameStep(m_output);
        block.bytes.resize(m_sourceBlockSize);
        block.used = ReadRaw(block.bytes.data(), m_sourceBlockSize) / frameBytes * frameBytes;
        if (block.used == 0) {
            return false;
        }
        m_pending.push_back(std::move(block));
        return true;
    }
    m_sourceBlock.resize(m_sourceBlockSize);
    const DWORD read = ReadRaw(m_sourceBlock.data(), m_sourceBlockSize);
    if (read == 0) {
        return false;
    }
    const DWORD flags = IsEnd() ? plat::ACM_STREAMCONVERTF_END : plat::ACM_STREAMCONVERTF_BLOCKALIGN;
    block.bytes.resize(m_destinationBlockSize);
    block.used = m_conversion->Convert(m_sourceBlock.data(), read, block.bytes.data(), m_destinationBlockSize, flags)
                     .destinationUsed;
    m_pending.push_back(std::move(block));
    return true;
}

std::uint64_t CAcmStreamer::HeldBytes() const {
    std::uint64_t held = 0;
    for (const PendingBlock& block : m_pending) {
        held += block.used;
    }
    return held;
}

// Takes whole blocks from the front while they fit into `count`, and of the block that would pass it only as
// much as reaches `count` in whole frames.
std::vector<BYTE> CAcmStreamer::Gather(std::uint32_t count, std::uint32_t frameBytes) {
    std::vector<BYTE> gathered;
    while (!m_pending.empty()) {
        PendingBlock& block = m_pending.front();
        DWORD take = block.used;
        if (gathered.size() + take > count) {
            take = static_cast<DWORD>((count - gathered.size()) / frameBytes * frameBytes);
        }
        const auto from = block.bytes.begin() + block.offset;
        gathered.insert(gathered.end(), from, from + take);
        block.offset += take;
        block.used -= take;
        if (block.used != 0) {
            break;
        }
        m_pending.pop_front();
    }
    return gathered;
}

AudioFileChunk CAcmStreamer::MakeChunk(const std::vector<BYTE>& bytes) const {
    AudioFileChunk chunk;
    chunk.format = m_output;
    if (!bytes.empty()) {
        chunk.data = std::make_shared<std::uint8_t[]>(bytes.size());
        std::memcpy(chunk.data.get(), bytes.data(), bytes.size());
        chunk.length = static_cast<std::uint32_t>(bytes.size());
    }
    return chunk;
}
