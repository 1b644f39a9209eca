// Writes the program's own alert sounds: short tones of plain sine notes, one pattern for each of the nine alerts so
// that they are told apart by ear, as 16-bit mono PCM WAV files at 16000 Hz. Each note fades in and out over 8 ms so
// that it does not click. Run by scripts/make-sounds, which writes the results into program/snd/.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 16000;
constexpr double kFadeSeconds = 0.008;
constexpr double kLevel = 0.45;

// A tone from `from` to `to` Hz (a glide when they differ), or a rest when both are 0.
struct Note {
    double from;
    double to;
    double seconds;
};

struct Sound {
    const char* name;
    std::vector<Note> notes;
};

void AppendNote(std::vector<std::int16_t>& samples, const Note& note) {
    const int count = static_cast<int>(note.seconds * kRate);
    const int fade = static_cast<int>(kFadeSeconds * kRate);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double frequency = note.from + (note.to - note.from) * i / count;
        phase += 2 * std::numbers::pi * frequency / kRate;
        const double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
        samples.push_back(static_cast<std::int16_t>(std::lround(std::sin(phase) * envelope * kLevel * 32767)));
    }
}

void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string WaveFile(const std::vector<std::int16_t>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    PutLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, 1, 2);  // mono
    PutLittleEndian(bytes, kRate, 4);
    PutLittleEndian(bytes, kRate * 2, 4);
    PutLittleEndian(bytes, 2, 2);
    PutLittleEndian(bytes, 16, 2);
    bytes += "data";
    PutLittleEndian(bytes, dataSize, 4);
    for (const std::int16_t sample : samples) {
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    }
    return bytes;
}

const std::vector<Sound>& Sounds() {
    static const std::vector<Sound> sounds{
        {"new_conversation", {{660, 660, 0.09}, {0, 0, 0.03}, {880, 880, 0.12}}},
        {"incoming", {{880, 880, 0.12}}},
        {"outgoing", {{1175, 1175, 0.07}}},
        {"error", {{220, 220, 0.15}, {0, 0, 0.06}, {208, 208, 0.22}}},
        {"over", {{880, 587, 0.16}}},
        {"pttup", {{587, 880, 0.12}}},
        {"alert", {{1047, 1047, 0.1}, {0, 0, 0.05}, {1047, 1047, 0.1}, {0, 0, 0.05}, {1319, 1319, 0.16}}},
        {"image", {{784, 1568, 0.14}}},
        {"emergency",
         {{960, 960, 0.18}, {770, 770, 0.18}, {960, 960, 0.18}, {770, 770, 0.18}, {960, 960, 0.18}, {770, 770, 0.18}}},
    };
    return sounds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds <folder>\n");
        return 2;
    }
    for (const Sound& sound : Sounds()) {
        std::vector<std::int16_t> samples;
        for (const Note& note : sound.notes) {
            AppendNote(samples, note);
        }
        const std::string path = std::string(argv[1]) + "/" + sound.name + ".wav";
        std::ofstream file(path, std::ios::binary);
        file << WaveFile(samples);
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
