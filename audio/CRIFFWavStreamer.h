#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "audio/CAcmStreamer.h"
#include "audio/IAudioFileStreamEx.h"

// A RIFF WAVE file: the format chunk describes the source, the data chunk holds it. Every chunk length and
// offset is checked against the file's size, so that nothing is read beyond its end.
class CRIFFWavStreamer : public CAcmStreamer, public IAudioFileStreamEx {
public:
    CRIFFWavStreamer(std::wstring fileName, const CAudioFormat& requested);
    ~CRIFFWavStreamer() override;

    plat::DWORD ReadRaw(plat::BYTE* buffer, plat::DWORD maximum) override;
    bool IsEnd() const override { return m_dataLeft == 0; }

    std::int64_t Tell() const override;
    bool Seek(std::int64_t position) override;
    bool Rewind() override;

private:
    std::optional<plat::WaveFormatRecord> Recognise();
    void CloseFile();

    std::FILE* m_file = nullptr;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_dataStart = 0;
    std::uint64_t m_dataSize = 0;
    std::uint64_t m_dataLeft = 0;
};
