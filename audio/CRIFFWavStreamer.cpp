#include "audio/CRIFFWavStreamer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "foundation/PathText.h"

using plat::BYTE;
using plat::DWORD;

namespace {

constexpr std::uint64_t kMinFileSize = 44;
constexpr std::uint32_t kMaxFormatChunk = 131071;

// Sound files may pass 2 GiB: positions are plain longs only where those are 64 bits wide.
static_assert(sizeof(long) >= sizeof(std::int64_t));

bool SeekTo(std::FILE* file, std::uint64_t position) {
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

std::uint32_t LittleEndian32(const BYTE* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool IsId(const BYTE* at, const char* id) {
    return std::memcmp(at, id, 4) == 0;
}

// RIFF chunks start on even offsets: a chunk of odd size is followed by a pad byte.
std::uint64_t NextChunk(std::uint64_t body, std::uint32_t size) {
    return body + size + (size & 1);
}

}  // namespace

CRIFFWavStreamer::CRIFFWavStreamer(std::wstring fileName, const CAudioFormat& requested)
    : CAcmStreamer(std::move(fileName), requested) {
    const std::optional<plat::WaveFormatRecord> format = Recognise();
    if (!format) {
        CloseFile();
        return;
    }
    SetValid(true);
    SetUpConversion(*format);
}

CRIFFWavStreamer::~CRIFFWavStreamer() {
    CloseFile();
}

// The format chunk and the data chunk's place; none when the file is too short, lacks the RIFF and WAVE marks,
// has a format chunk out of range or beyond the end, no format or no data. A data chunk that claims more than the
// file holds is cut to the file.
std::optional<plat::WaveFormatRecord> CRIFFWavStreamer::Recognise() {
    const std::filesystem::path path = foundation::PathFromText(FileName());
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    m_fileSize = std::filesystem::file_size(path, error);
    m_file = std::fopen(path.c_str(), "rbe");
    if (m_file == nullptr || error) {
        return std::nullopt;
    }
    std::array<BYTE, 12> header;
    if (m_fileSize < kMinFileSize || !ReadAt(0, header.data(), header.size()) || !IsId(&header[0], "RIFF") ||
        !IsId(&header[8], "WAVE")) {
        return std::nullopt;
    }
    std::optional<plat::WaveFormatRecord> format;
    std::uint64_t position = header.size();
    std::array<BYTE, 8> chunk;
    while (position + chunk.size() <= m_fileSize && ReadAt(position, chunk.data(), chunk.size())) {
        const std::uint32_t size = LittleEndian32(&chunk[4]);
        const std::uint64_t body = position + chunk.size();
        if (IsId(&chunk[0], "fmt ")) {
            if (size < 1 || size > kMaxFormatChunk || body + size > m_fileSize) {
                return std::nullopt;
            }
            std::vector<BYTE> bytes(size);
            if (!ReadAt(body, bytes.data(), size)) {
                return std::nullopt;
            }
            format = plat::ParseWaveFormat(bytes.data(), size);
        } else if (IsId(&chunk[0], "data")) {
            m_dataStart = body;
            m_dataSize = std::min<std::uint64_t>(size, m_fileSize - body);
            break;
        }
        position = NextChunk(body, size);
    }
    if (!format || format->format.wBitsPerSample == 0 || m_dataSize == 0 || !Rewind()) {
        return std::nullopt;
    }
    return format;
}

bool CRIFFWavStreamer::ReadAt(std::uint64_t position, void* buffer, std::size_t size) {
    return SeekTo(m_file, position) && std::fread(buffer, 1, size, m_file) == size;
}

DWORD CRIFFWavStreamer::ReadRaw(BYTE* buffer, DWORD maximum) {
    if (IsEnd() || m_file == nullptr) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(m_dataLeft, maximum));
    const std::size_t read = std::fread(buffer, 1, wanted, m_file);
    m_dataLeft -= read;
    if (read == 0) {
        CloseFile();
        m_dataLeft = 0;
    }
    return static_cast<DWORD>(read);
}

std::int64_t CRIFFWavStreamer::Tell() const {
    return m_file == nullptr ? -1 : static_cast<std::int64_t>(std::ftell(m_file));
}

bool CRIFFWavStreamer::Seek(std::int64_t position) {
    const std::uint64_t dataEnd = m_dataStart + m_dataSize;
    if (m_file == nullptr || position < 0 || static_cast<std::uint64_t>(position) < m_dataStart ||
        static_cast<std::uint64_t>(position) > dataEnd || !SeekTo(m_file, static_cast<std::uint64_t>(position))) {
        return false;
    }
    m_dataLeft = dataEnd - static_cast<std::uint64_t>(position);
    return true;
}

bool CRIFFWavStreamer::Rewind() {
    return Seek(static_cast<std::int64_t>(m_dataStart));
}

void CRIFFWavStreamer::CloseFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}
