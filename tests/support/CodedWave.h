#pragma once

#include <filesystem>
#include <vector>

namespace test {

// The compressed codings of RIFF WAVE files that Windows' installed codecs play.
enum class WaveCoding { ImaAdpcm, Gsm610, MuLaw, ALaw };

// Writes `samples` (full scale 1) as a mono RIFF WAVE file of that coding at `rate`, through libsndfile's encoders.
bool WriteCodedWave(const std::filesystem::path& path, WaveCoding coding, const std::vector<float>& samples, int rate);

}  // namespace test
