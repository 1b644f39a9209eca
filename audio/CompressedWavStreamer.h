#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "audio/CAcmStreamer.h"
#include "platform/audio/SndfileWaveReader.h"

// A RIFF WAVE file in one of the compressed formats that Windows plays through its installed codecs (IMA ADPCM,
// GSM 6.10, µ-law, A-law): decoded to PCM by the platform's libsndfile reader, then converted as any PCM source.
class CompressedWavStreamer : public CAcmStreamer {
public:
    CompressedWavStreamer(std::wstring fileName, const CAudioFormat& requested);
    ~CompressedWavStreamer() override;

    plat::DWORD ReadRaw(plat::BYTE* buffer, plat::DWORD maximum) override;
    bool IsEnd() const override { return !m_reader || m_reader->IsEnd(); }

    // Why a file of such a format was refused: damaged or other than its format chunk says. Empty for a valid
    // stream and for a file that is no WAVE file of these formats at all.
    const std::string& GetRefusal() const { return m_refusal; }

private:
    void Open();

    std::FILE* m_file = nullptr;
    std::unique_ptr<plat::SndfileWaveReader> m_reader;
    std::string m_refusal;
};
