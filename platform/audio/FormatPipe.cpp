/*
 * Turns pushed bytes into the destination format through an open conversion, or copies them
 * straight through when source and destination are alike. Pushed bytes collect in m_held, and
 * Convert removes from its front what the converter has used, so leftovers meet the next block.
 * Finish is called once after the last Push and drains the converter.
 */
#include "platform/audio/FormatPipe.h"

#include <algorithm>

#include "platform/audio/WaveConversions.h"

namespace plat {
namespace {

// Room for what a converter still holds at the end of a stream; it hands over the rest on the next call.
constexpr DWORD kFinishRoom = 65536;

}  // namespace

bool SameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.wBitsPerSample == b.wBitsPerSample && a.nBlockAlign == b.nBlockAlign;
}

std::unique_ptr<FormatPipe> FormatPipe::Open(const WaveFormatRecord& from, const WaveFormatRecord& to) {
    // A block size of 0 becomes 1, because Push divides by it.
    const WORD block = std::max<WORD>(from.format.nBlockAlign, 1);
    // SameWaveFormat does not compare the extra bytes after the header, so a format that has any
    // goes to a converter.
    if (SameWaveFormat(from.format, to.format) && from.format.cbSize == 0 && to.format.cbSize == 0) {
        return std::unique_ptr<FormatPipe>(new FormatPipe(nullptr, block));
    }
    std::unique_ptr<IWaveConversion> conversion = OpenWaveConversion(from, to);
    if (!conversion) {
        return nullptr;
    }
    return std::unique_ptr<FormatPipe>(new FormatPipe(std::move(conversion), block));
}

FormatPipe::FormatPipe(std::unique_ptr<IWaveConversion> conversion, WORD sourceBlock)
    : m_conversion(std::move(conversion)), m_sourceBlock(sourceBlock) {}

void FormatPipe::Push(const BYTE* data, std::size_t size, std::vector<BYTE>& out) {
    if (!m_conversion) {
        out.insert(out.end(), data, data + size);
        return;
    }
    m_held.insert(m_held.end(), data, data + size);
    // With 4-byte frames and 10 bytes held, 8 are converted now and 2 wait for the next Push.
    const auto whole = static_cast<DWORD>(m_held.size() - m_held.size() % m_sourceBlock);
    if (whole != 0) {
        Convert(whole, m_conversion->SizeBySource(whole), ACM_STREAMCONVERTF_BLOCKALIGN, out);
    }
}

void FormatPipe::Finish(std::vector<BYTE>& out) {
    if (!m_conversion) {
        return;
    }
    std::size_t before = 0;
    do {
        before = out.size();
        Convert(static_cast<DWORD>(m_held.size()), kFinishRoom, ACM_STREAMCONVERTF_END, out);
    } while (out.size() - before == kFinishRoom);
    // Drops what the converter left unused, such as part of a last frame.
    m_held.clear();
}

void FormatPipe::Convert(DWORD length, DWORD room, DWORD flags, std::vector<BYTE>& out) {
    const std::size_t start = out.size();
    // The output grows by the whole room first and is cut back to the bytes written, so what `out`
    // already held stays in front.
    out.resize(start + room);
    const WaveConversionResult result = m_conversion->Convert(m_held.data(), length, out.data() + start, room, flags);
    out.resize(start + result.destinationUsed);
    // The bound keeps the erase inside the buffer whatever count the converter reports.
    m_held.erase(m_held.begin(),
                 m_held.begin() + static_cast<std::ptrdiff_t>(std::min<DWORD>(result.sourceUsed, m_held.size())));
}

}  // namespace plat
