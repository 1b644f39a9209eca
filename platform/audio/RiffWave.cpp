/*
 * Finds the format and the samples in a RIFF WAVE file, and writes the head of such a file.
 * Reading walks from chunk head to chunk head until the data chunk, keeping the format met on the
 * way. Writing takes two steps: WriteRiffWaveHead puts down the head and tells where the data
 * starts, and SetRiffWaveSizes later uses that position to correct both sizes once the length of
 * the data is known.
 */
#include "platform/audio/RiffWave.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace plat {
namespace {

// As long as the head WriteRiffWaveHead writes for a format without extra bytes: 12 + 8 + 16 + 8.
constexpr std::uint64_t kMinFileSize = 44;
constexpr std::uint32_t kMaxFormatChunk = 131071;
constexpr std::uint32_t kBasicFormatChunk = 16;

// Sound files may pass 2 GiB: positions are plain longs only where those are 64 bits wide.
static_assert(sizeof(long) >= sizeof(std::int64_t));

bool SeekTo(std::FILE* file, std::uint64_t position) {
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool ReadAt(std::FILE* file, std::uint64_t position, void* buffer, std::size_t size) {
    // A short read counts as a failure, so callers never look at a partly filled buffer.
    return SeekTo(file, position) && std::fread(buffer, 1, size, file) == size;
}

std::uint32_t LittleEndian32(const BYTE* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void PutLittleEndian(std::vector<BYTE>& bytes, std::uint32_t value, unsigned size) {
    for (unsigned i = 0; i < size; ++i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

void PutId(std::vector<BYTE>& bytes, const char* id) {
    bytes.insert(bytes.end(), id, id + 4);
}

bool IsId(const BYTE* at, const char* id) {
    return std::memcmp(at, id, 4) == 0;
}

// RIFF chunks start on even offsets: a chunk of odd size is followed by a pad byte.
std::uint64_t NextChunk(std::uint64_t body, std::uint32_t size) {
    // A body at 20 of size 17 ends at 37, so the next chunk is at 38.
    return body + size + (size & 1);
}

bool WriteSizeAt(std::FILE* file, std::uint64_t position, std::uint32_t value) {
    std::vector<BYTE> bytes;
    PutLittleEndian(bytes, value, 4);
    return SeekTo(file, position) && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

std::optional<RiffWaveLayout> ReadRiffWave(std::FILE* file, std::uint64_t fileSize, bool needsBits) {
    std::array<BYTE, 12> header;
    if (fileSize < kMinFileSize || !ReadAt(file, 0, header.data(), header.size()) || !IsId(&header[0], "RIFF") ||
        !IsId(&header[8], "WAVE")) {
        return std::nullopt;
    }
    std::optional<WaveFormatRecord> format;
    RiffWaveLayout layout;
    std::uint64_t position = header.size();
    std::array<BYTE, 8> chunk;
    // Each round moves on by at least the 8 bytes of a chunk head, so even chunks of size 0 cannot
    // hold the walk in place.
    while (position + chunk.size() <= fileSize && ReadAt(file, position, chunk.data(), chunk.size())) {
        const std::uint32_t size = LittleEndian32(&chunk[4]);
        const std::uint64_t body = position + chunk.size();
        if (IsId(&chunk[0], "fmt ")) {
            // Checked before the buffer is allocated, so that a false size cannot ask for more
            // memory than the file could fill.
            if (size < 1 || size > kMaxFormatChunk || body + size > fileSize) {
                return std::nullopt;
            }
            std::vector<BYTE> bytes(size);
            if (!ReadAt(file, body, bytes.data(), size)) {
                return std::nullopt;
            }
            format = ParseWaveFormat(bytes.data(), size);
        } else if (IsId(&chunk[0], "data")) {
            layout.dataStart = body;
            // The loop condition keeps body within the file, so the subtraction cannot wrap. In a
            // file of 1000 bytes with the body at 44, a claimed 5000 becomes 956.
            layout.dataSize = std::min<std::uint64_t>(size, fileSize - body);
            // The walk ends here, so a format chunk that follows the data is not seen and the file
            // gives no layout.
            break;
        }
        position = NextChunk(body, size);
    }
    if (!format || (needsBits && format->format.wBitsPerSample == 0) || layout.dataSize == 0) {
        return std::nullopt;
    }
    layout.format = *format;
    return layout;
}

std::uint64_t WriteRiffWaveHead(std::FILE* file, const WaveFormatRecord& format, std::uint32_t dataSize) {
    const WAVEFORMATEX& basic = format.format;
    // The smaller of the claimed and the held count, so that the insert below stays within
    // format.extra.
    const std::uint32_t extra = std::min<std::uint32_t>(basic.cbSize, format.extra.size());
    const std::uint32_t formatSize = extra == 0 ? kBasicFormatChunk : kWaveFormatBasicSize + extra;
    std::vector<BYTE> bytes;
    PutId(bytes, "RIFF");
    // The RIFF size counts what follows its own 8 bytes: a 16-byte format and 1000 bytes of data
    // give 4 + 8 + 16 + 8 + 1000 = 1036.
    PutLittleEndian(bytes, 4 + 8 + formatSize + 8 + dataSize, 4);
    PutId(bytes, "WAVE");
    PutId(bytes, "fmt ");
    PutLittleEndian(bytes, formatSize, 4);
    PutLittleEndian(bytes, basic.wFormatTag, 2);
    PutLittleEndian(bytes, basic.nChannels, 2);
    PutLittleEndian(bytes, basic.nSamplesPerSec, 4);
    PutLittleEndian(bytes, basic.nAvgBytesPerSec, 4);
    PutLittleEndian(bytes, basic.nBlockAlign, 2);
    PutLittleEndian(bytes, basic.wBitsPerSample, 2);
    if (extra != 0) {
        PutLittleEndian(bytes, extra, 2);
        bytes.insert(bytes.end(), format.extra.begin(), format.extra.begin() + extra);
    }
    PutId(bytes, "data");
    PutLittleEndian(bytes, dataSize, 4);
    if (!SeekTo(file, 0) || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return 0;
    }
    // The file is left positioned here, so samples can be written straight after the head.
    return bytes.size();
}

bool SetRiffWaveSizes(std::FILE* file, std::uint64_t dataStart, std::uint32_t dataSize) {
    // The same count taken from the data's start: 44 - 8 + 1000 = 1036.
    const auto riffSize = static_cast<std::uint32_t>(dataStart - 8 + dataSize);
    // The chunk's size field is the last 4 bytes before its data. The file position ends up just
    // behind that field, so seek before writing more samples.
    return WriteSizeAt(file, 4, riffSize) && WriteSizeAt(file, dataStart - 4, dataSize) && std::fflush(file) == 0;
}

}  // namespace plat
