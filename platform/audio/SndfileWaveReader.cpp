/*
 * Decodes compressed WAVE files to 16-bit PCM by giving libsndfile a set of callbacks over an
 * already open FILE. Open checks the tag, lets libsndfile parse the file and accepts the result
 * only if it matches that tag; Read then takes whole frames and counts them off m_framesLeft. The
 * callbacks use the position of the FILE itself, so other code must not move it between reads.
 */
#include "platform/audio/SndfileWaveReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/WaveFormatRecord.h"

namespace plat {
namespace {

using Source = SndfileWaveReader::Source;

constexpr WORD kBits = 16;
constexpr int kMostChannels = 2;

Source& SourceOf(void* user) {
    return *static_cast<Source*>(user);
}

sf_count_t SourceLength(void* user) {
    return static_cast<sf_count_t>(SourceOf(user).size);
}

sf_count_t SourceTell(void* user) {
    return std::ftell(SourceOf(user).file);
}

// Positions stay within the file: libsndfile is told its size and never sees past it.
sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
    const Source& source = SourceOf(user);
    const sf_count_t length = SourceLength(user);
    // In a file of 1000 bytes, -100 from the end gives 900; 5000 from the end is first held to
    // 1000, which makes 2000, and then to the file's end at 1000.
    const sf_count_t base = whence == SEEK_CUR ? SourceTell(user) : whence == SEEK_END ? length : 0;
    // An offset read from a damaged header may be anything: bounded first, so that the sum cannot overflow.
    const sf_count_t target = std::clamp<sf_count_t>(base + std::clamp<sf_count_t>(offset, -length, length), 0, length);
    if (std::fseek(source.file, static_cast<long>(target), SEEK_SET) != 0) {
        return -1;
    }
    return target;
}

sf_count_t SourceRead(void* bytes, sf_count_t count, void* user) {
    const Source& source = SourceOf(user);
    const sf_count_t position = SourceTell(user);
    if (position < 0 || count <= 0) {
        return 0;
    }
    // At position 900 of 1000 a request for 500 bytes gets 100. Holding the position to the length
    // keeps the difference from going negative, which the cast to size_t would turn into a huge
    // count.
    const sf_count_t wanted = std::min<sf_count_t>(count, SourceLength(user) - std::min(position, SourceLength(user)));
    return static_cast<sf_count_t>(std::fread(bytes, 1, static_cast<std::size_t>(wanted), source.file));
}

// Fills the write slot of the callback table; the file is opened with SFM_READ only.
sf_count_t SourceWrite(const void*, sf_count_t, void*) {
    return 0;
}

int SubtypeOf(WORD formatTag) {
    switch (formatTag) {
        case WAVE_FORMAT_ALAW:
            return SF_FORMAT_ALAW;
        case WAVE_FORMAT_MULAW:
            return SF_FORMAT_ULAW;
        case WAVE_FORMAT_IMA_ADPCM:
            return SF_FORMAT_IMA_ADPCM;
        case WAVE_FORMAT_GSM610:
            return SF_FORMAT_GSM610;
        default:
            // No libsndfile subtype is 0, so Decodes can take it to mean none.
            return 0;
    }
}

// What libsndfile read must be the file the format chunk described: a WAVE file of that format, mono or stereo.
bool IsExpected(const SF_INFO& info, WORD formatTag) {
    const int container = info.format & SF_FORMAT_TYPEMASK;
    return (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX) &&
           (info.format & SF_FORMAT_SUBMASK) == SubtypeOf(formatTag) && info.channels >= 1 &&
           info.channels <= kMostChannels && info.samplerate > 0;
}

}  // namespace

bool SndfileWaveReader::Decodes(WORD formatTag) {
    return SubtypeOf(formatTag) != 0;
}

std::unique_ptr<SndfileWaveReader> SndfileWaveReader::Open(std::FILE* file, std::uint64_t fileSize, WORD formatTag,
                                                           std::string& error) {
    if (!Decodes(formatTag) || file == nullptr || std::fseek(file, 0, SEEK_SET) != 0) {
        error = "not a compressed format libsndfile decodes";
        return nullptr;
    }
    // On the heap because libsndfile hands this pointer to the callbacks as long as the handle is
    // open; its address stays the same when ownership moves to the reader.
    auto source = std::make_unique<Source>(Source{file, fileSize});
    SF_VIRTUAL_IO io{&SourceLength, &SourceSeek, &SourceRead, &SourceWrite, &SourceTell};
    SF_INFO info{};
    SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &info, source.get());
    if (handle == nullptr) {
        // With no handle to ask, a null argument gives the reason of the failed open.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    if (!IsExpected(info, formatTag)) {
        // No reader owns the handle yet, so it is closed by hand, while source is still alive.
        sf_close(handle);
        error = "the samples are not of the format the format chunk names";
        return nullptr;
    }
    const WAVEFORMATEX format =
        MakePcmFormat(kBits, static_cast<WORD>(info.channels), static_cast<DWORD>(info.samplerate));
    // The constructor is private, which rules out make_unique. A negative frame count becomes 0,
    // as IsEnd tests for exactly 0.
    return std::unique_ptr<SndfileWaveReader>(
        new SndfileWaveReader(std::move(source), handle, format, std::max<sf_count_t>(info.frames, 0)));
}

SndfileWaveReader::SndfileWaveReader(std::unique_ptr<Source> source, sf_private_tag* handle, const WAVEFORMATEX& format,
                                     std::int64_t frames)
    : m_source(std::move(source)), m_handle(handle), m_format(format), m_framesLeft(frames) {}

SndfileWaveReader::~SndfileWaveReader() {
    // Runs before the members are destroyed, so m_source is still there if libsndfile calls back
    // while closing.
    sf_close(m_handle);
}

DWORD SndfileWaveReader::Read(BYTE* buffer, DWORD maximum) {
    const DWORD frameBytes = m_format.nBlockAlign;
    // Rounds down to whole frames: 1023 bytes of stereo, at 4 bytes a frame, ask for 255 frames
    // and return at most 1020 bytes. A buffer smaller than one frame gives 0 without ending the
    // samples.
    const auto wanted = std::min<std::int64_t>(maximum / frameBytes, m_framesLeft);
    if (wanted <= 0) {
        return 0;
    }
    std::vector<short> samples(static_cast<std::size_t>(wanted) * m_format.nChannels);
    const sf_count_t frames = sf_readf_short(m_handle, samples.data(), wanted);
    if (frames <= 0) {
        // The header may promise more frames than can be decoded; clearing the count makes IsEnd
        // true, so callers that wait for it stop.
        m_framesLeft = 0;
        return 0;
    }
    // Fewer frames than wanted may have come, so both the count and the returned size follow what
    // was decoded.
    m_framesLeft -= frames;
    const auto bytes = static_cast<DWORD>(frames) * frameBytes;
    std::memcpy(buffer, samples.data(), bytes);
    return bytes;
}

}  // namespace plat
