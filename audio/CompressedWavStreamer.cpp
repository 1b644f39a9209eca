#include "audio/CompressedWavStreamer.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "foundation/PathText.h"
#include "platform/audio/RiffWave.h"

CompressedWavStreamer::CompressedWavStreamer(std::wstring fileName, const CAudioFormat& requested)
    : CAcmStreamer(std::move(fileName), requested) {
    Open();
    if (!m_reader) {
        return;
    }
    SetValid(true);
    SetUpConversion(m_reader->Format());
}

CompressedWavStreamer::~CompressedWavStreamer() {
    m_reader.reset();
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

// The chunks are walked first, with every length checked against the file: only a WAVE file whose format chunk
// names one of the compressed formats goes to the decoder.
void CompressedWavStreamer::Open() {
    const std::filesystem::path path = foundation::PathFromText(FileName());
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    const std::uint64_t size = std::filesystem::file_size(path, error);
    m_file = std::fopen(path.c_str(), "rbe");
    if (m_file == nullptr || error) {
        return;
    }
    const std::optional<plat::RiffWaveLayout> layout = plat::ReadRiffWave(m_file, size, false);
    if (!layout || !plat::SndfileWaveReader::Decodes(layout->format.format.wFormatTag)) {
        return;
    }
    m_reader = plat::SndfileWaveReader::Open(m_file, size, layout->format.format.wFormatTag, m_refusal);
}

plat::DWORD CompressedWavStreamer::ReadRaw(plat::BYTE* buffer, plat::DWORD maximum) {
    return m_reader ? m_reader->Read(buffer, maximum) : 0;
}
