/*
 * Encodes float samples into a mono WAVE file by mapping the coding to a libsndfile subtype and
 * leaving the compression to the library.
 */
#include "tests/support/CodedWave.h"

#include <sndfile.h>

namespace test {
namespace {

int SubtypeOf(WaveCoding coding) {
    switch (coding) {
        case WaveCoding::ImaAdpcm:
            return SF_FORMAT_IMA_ADPCM;
        case WaveCoding::Gsm610:
            return SF_FORMAT_GSM610;
        case WaveCoding::MuLaw:
            return SF_FORMAT_ULAW;
        case WaveCoding::ALaw:
            return SF_FORMAT_ALAW;
    }
    return 0;
}

}  // namespace

bool WriteCodedWave(const std::filesystem::path& path, WaveCoding coding, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SubtypeOf(coding);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    // The count is in frames, which equals the number of samples because there is one channel.
    const bool written = sf_writef_float(file, samples.data(), count) == count;
    // sf_close stands first so that the file is closed even when the write fell short.
    return sf_close(file) == 0 && written;
}

}  // namespace test
