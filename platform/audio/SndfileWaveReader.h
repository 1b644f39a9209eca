#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/WaveFormat.h"

struct sf_private_tag;

namespace plat {

constexpr WORD WAVE_FORMAT_ALAW = 6;
constexpr WORD WAVE_FORMAT_MULAW = 7;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x11;
constexpr WORD WAVE_FORMAT_GSM610 = 0x31;

// A RIFF WAVE file of a compressed format that Windows decodes with its installed codecs (IMA ADPCM, GSM 6.10,
// µ-law and A-law), decoded by libsndfile into 16-bit PCM of the file's own channels and rate, as a codec driver
// would. It reads through the open file it is given, never past the size it is told.
class SndfileWaveReader {
public:
    static bool Decodes(WORD formatTag);

    // Null, with libsndfile's reason in `error`, when the file is no WAVE file of the format `formatTag` names (the
    // tag its own format chunk holds) or libsndfile cannot read it. The file must outlive the reader.
    static std::unique_ptr<SndfileWaveReader> Open(std::FILE* file, std::uint64_t fileSize, WORD formatTag,
                                                   std::string& error);

    ~SndfileWaveReader();
    SndfileWaveReader(const SndfileWaveReader&) = delete;
    SndfileWaveReader& operator=(const SndfileWaveReader&) = delete;

    const WAVEFORMATEX& Format() const { return m_format; }
    // Decodes up to `maximum` bytes of whole frames; 0 at the end of the samples or on a failure, which ends them.
    DWORD Read(BYTE* buffer, DWORD maximum);
    // No samples are left, known before the read that would find none.
    bool IsEnd() const { return m_framesLeft == 0; }

    // Reads the file for libsndfile; public only for its callbacks.
    struct Source {
        std::FILE* file;
        std::uint64_t size;
    };

private:
    SndfileWaveReader(std::unique_ptr<Source> source, sf_private_tag* handle, const WAVEFORMATEX& format,
                      std::int64_t frames);

    std::unique_ptr<Source> m_source;
    sf_private_tag* m_handle;
    WAVEFORMATEX m_format;
    std::int64_t m_framesLeft;
};

}  // namespace plat
