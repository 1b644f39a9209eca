/*
 * Streams the data chunk of a wave file as raw source bytes. The constructor recognises the file,
 * places it at the start of the data and only then marks the stream valid and sets up the
 * conversion. From there m_dataLeft governs reading: reads lower it, seeks recompute it, and zero
 * means the end.
 */
#include "audio/CRIFFWavStreamer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "foundation/PathText.h"
#include "platform/audio/RiffWave.h"

using plat::BYTE;
using plat::DWORD;

namespace {

// Sound files may pass 2 GiB: positions are plain longs only where those are 64 bits wide.
static_assert(sizeof(long) >= sizeof(std::int64_t));

bool SeekTo(std::FILE* file, std::uint64_t position) {
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

}  // namespace

CRIFFWavStreamer::CRIFFWavStreamer(std::wstring fileName, const CAudioFormat& requested)
    : CAcmStreamer(std::move(fileName), requested) {
    // Recognition can fail with the file already open, so the failure path closes it here.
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

// The format chunk and the data chunk's place; none when the file cannot be opened or is no RIFF WAVE file with
// a format and data.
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
    const std::optional<plat::RiffWaveLayout> layout = plat::ReadRiffWave(m_file, m_fileSize);
    if (!layout) {
        return std::nullopt;
    }
    // Both values must be set before Rewind, which checks its target against them and sets
    // m_dataLeft.
    m_dataStart = layout->dataStart;
    m_dataSize = layout->dataSize;
    if (!Rewind()) {
        return std::nullopt;
    }
    return layout->format;
}

// Reaching the end of the data leaves the file open, so Rewind still works. A read that gives no
// bytes closes it for good, after which Seek fails and Tell returns -1; `maximum` must therefore
// be above 0.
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

// Positions count from the start of the file, as Tell reports them, and the end of the data is
// allowed. With data at 44 and 1000 bytes long, 44 to 1044 are accepted, and 544 leaves 500 bytes
// to read.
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
