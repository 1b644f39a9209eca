/*
 * Decodes MPEG audio to PCM with libmpg123 in feed mode, where the caller supplies the bytes and
 * the library finds the frames. Open checks the format pair with Supports, fixes the decoder to
 * one output format and hands the handle to the object, which deletes it. Each Convert feeds its
 * source and then reads as much PCM as fits; the decoder keeps the remainder between calls.
 * SizeBySource gives the room that a block may need.
 */
#include "platform/audio/Mpg123Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/audio/PcmSamples.h"

namespace plat {

namespace {

constexpr DWORD kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::uint64_t kMaxSamplesPerFrame = 1152;

bool IsMpegRate(DWORD rate) {
    return std::find(std::begin(kMpegRates), std::end(kMpegRates), rate) != std::end(kMpegRates);
}

// The lowest bitrate of the MPEG version that has this rate: MPEG-1 for 32 kHz and above, MPEG-2 below.
std::uint64_t LowestBitrate(DWORD rate) {
    return rate >= 32000 ? 32000 : 8000;
}

}  // namespace

bool Mpg123Decoder::Supports(const WaveFormatRecord& source, const WaveFormatRecord& destination) {
    const WAVEFORMATEX& from = source.format;
    if (from.wFormatTag != WAVE_FORMAT_MPEGLAYER3 || (from.nChannels != 1 && from.nChannels != 2) ||
        !IsMpegRate(from.nSamplesPerSec)) {
        return false;
    }
    const std::optional<PcmLayout> to = DescribePcm(destination);
    // The destination must keep the source's channels and rate, since this class neither mixes nor
    // resamples; at most 2 bytes a sample leaves 8 and 16-bit integers.
    return to && to->type == SampleType::Integer && to->bytesPerSample <= 2 && to->channels == from.nChannels &&
           to->rate == from.nSamplesPerSec;
}

std::unique_ptr<IWaveConversion> Mpg123Decoder::Open(const WaveFormatRecord& source,
                                                     const WaveFormatRecord& destination) {
    if (!Supports(source, destination)) {
        return nullptr;
    }
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) {
        return nullptr;
    }
    const WAVEFORMATEX& to = destination.format;
    // 8-bit wave samples are unsigned and 16-bit ones signed.
    const int encoding = to.wBitsPerSample == 8 ? MPG123_ENC_UNSIGNED_8 : MPG123_ENC_SIGNED_16;
    if (mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0) != MPG123_OK ||
        mpg123_format_none(handle) != MPG123_OK ||
        mpg123_format(handle, static_cast<long>(to.nSamplesPerSec), to.nChannels == 1 ? MPG123_MONO : MPG123_STEREO,
                      encoding) != MPG123_OK ||
        mpg123_open_feed(handle) != MPG123_OK) {
        // No object owns the handle yet, so it is deleted here.
        mpg123_delete(handle);
        return nullptr;
    }
    return std::unique_ptr<IWaveConversion>(new Mpg123Decoder(handle, to));
}

Mpg123Decoder::Mpg123Decoder(mpg123_handle_struct* handle, const WAVEFORMATEX& destination)
    : m_handle(handle), m_destination(destination) {}

Mpg123Decoder::~Mpg123Decoder() {
    mpg123_delete(m_handle);
}

DWORD Mpg123Decoder::SizeBySource(DWORD sourceBytes) const {
    if (sourceBytes == 0) {
        return 0;
    }
    const std::uint64_t rate = m_destination.nSamplesPerSec;
    // The lowest bitrate gives the most audio per byte. For 1000 bytes at 44100 Hz that is 1000 *
    // 44100 * 8 / 32000 = 11025 frames, plus 2304 for two held frames: 13329, or 53316 bytes in
    // 16-bit stereo. The sum is done in 64 bits, and a result too large for a DWORD gives 0.
    const std::uint64_t frames =
        sourceBytes * rate * 8 / LowestBitrate(m_destination.nSamplesPerSec) + 2 * kMaxSamplesPerFrame;
    const std::uint64_t bytes = frames * m_destination.nBlockAlign;
    return bytes > std::numeric_limits<DWORD>::max() ? 0 : static_cast<DWORD>(bytes);
}

WaveConversionResult Mpg123Decoder::Convert(const BYTE* source, DWORD sourceLength, BYTE* destination,
                                            DWORD destinationLength, DWORD) {
    // An empty source skips the feed but still reads, which fetches audio left over from earlier
    // calls.
    if (sourceLength > 0 && mpg123_feed(m_handle, source, sourceLength) != MPG123_OK) {
        return {sourceLength, 0};
    }
    // Rounded down to whole PCM frames: 10 bytes of room with 4-byte frames give 8.
    const std::size_t room = destinationLength / m_destination.nBlockAlign * m_destination.nBlockAlign;
    std::size_t written = 0;
    while (written < room) {
        std::size_t done = 0;
        const int result = mpg123_read(m_handle, destination + written, room - written, &done);
        written += done;
        // MPG123_NEW_FORMAT only announces the stream's format, usually with no samples, so
        // reading goes on after it. Any other result but MPG123_OK, such as a need for more input,
        // ends the loop; so does a read that gives nothing.
        if (result != MPG123_NEW_FORMAT && (result != MPG123_OK || done == 0)) {
            break;
        }
    }
    return {sourceLength, static_cast<DWORD>(written)};
}

}  // namespace plat
