#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/OpenSoundFile.h"
#include "platform/audio/PcmSamples.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/CodedWave.h"
#include "tests/support/TempFolder.h"

namespace {

using test::Bytes;
using test::WaveCoding;

constexpr int kRate = 8000;
constexpr double kAmplitude = 0.5;
// The level in dB of full scale of a sine of that amplitude.
const double kSineLevel = 20 * std::log10(kAmplitude / std::sqrt(2.0));
// Where the format chunk's block align lies in the files libsndfile writes.
constexpr std::size_t kBlockAlignAt = 20 + 12;

std::vector<float> Decoded(IAudioFileStream& stream, const CAudioFormat& format) {
    Bytes bytes;
    for (AudioFileChunk chunk = stream.ReadBytes(4096); chunk.length > 0; chunk = stream.ReadBytes(4096)) {
        EXPECT_EQ(chunk.format, format);
        bytes.insert(bytes.end(), chunk.data.get(), chunk.data.get() + chunk.length);
    }
    const plat::WAVEFORMATEX pcm = plat::MakePcmFormat(16, 1, format.sampleRate);
    return test::DecodeChannel(bytes.data(), bytes.size(), *plat::DescribePcm(pcm));
}

class CompressedWavStreamTest : public testing::Test {
protected:
    std::filesystem::path Write(WaveCoding coding) {
        const std::filesystem::path path = m_folder / "coded.wav";
        EXPECT_TRUE(test::WriteCodedWave(path, coding, test::Sine(440, kAmplitude, kRate, kRate), kRate));
        return path;
    }

    test::TempFolder m_folder;
};

// Each coding plays as the tone it holds, in its own rate or converted to the one asked for.
TEST_F(CompressedWavStreamTest, TheCompressedCodingsDecodeToTheirTone) {
    const struct {
        const char* name;
        WaveCoding coding;
        double levelTolerance;
    } cases[] = {
        {"IMA ADPCM", WaveCoding::ImaAdpcm, 0.5},
        {"GSM 6.10", WaveCoding::Gsm610, 2.0},
        {"mu-law", WaveCoding::MuLaw, 0.2},
        {"A-law", WaveCoding::ALaw, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Write(c.coding).wstring();
        for (const CAudioFormat& requested : {CAudioFormat(), CAudioFormat(16, 1, 16000)}) {
            const auto stream = OpenSoundFile(path, requested);
            ASSERT_NE(stream, nullptr);
            const CAudioFormat output = requested == CAudioFormat() ? CAudioFormat(16, 1, kRate) : requested;
            EXPECT_EQ(stream->GetFormat(), output);
            EXPECT_EQ(stream->GetError(), "");
            const std::vector<float> values = Decoded(*stream, output);
            EXPECT_NEAR(values.size() / static_cast<double>(output.sampleRate), 1.0, 0.07);
            const std::vector<float> middle = test::Middle(values, values.size() / 10, values.size() / 10);
            EXPECT_NEAR(test::EstimateFrequency(middle, output.sampleRate), 440, 2);
            EXPECT_NEAR(test::RmsDb(middle), kSineLevel, c.levelTolerance);
            EXPECT_TRUE(stream->IsEnd());
        }
    }
}

// A file whose format chunk names one of the codings but whose content libsndfile cannot decode is refused with
// the reason, and no other reader takes it.
TEST_F(CompressedWavStreamTest, ADamagedCompressedFileIsRefusedWithItsReason) {
    Bytes noBlocks = test::ReadFile(Write(WaveCoding::ImaAdpcm));
    std::memset(&noBlocks[kBlockAlignAt], 0, 2);
    Bytes otherCoding = test::ReadFile(Write(WaveCoding::MuLaw));
    otherCoding[20] = 0x31;  // says GSM 6.10
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"ADPCM blocks of no bytes", noBlocks},
        {"samples of another coding than the format chunk names", otherCoding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(m_folder / "damaged.wav", c.file);
        std::string refusal;
        EXPECT_EQ(OpenSoundFile((m_folder / "damaged.wav").wstring(), CAudioFormat(), &refusal), nullptr);
        EXPECT_NE(refusal, "");
    }
}

}  // namespace
