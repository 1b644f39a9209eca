/*
 * Checks the sound alerts with real WAV data: that the rows' default files exist as short PCM
 * tones, and that the Test button plays a row's file through to the playback file. The service
 * test writes a one-second tone, stores it as the incoming sound before the options window opens,
 * clicks Test and lets the clock run. It then takes down the dialog and the controller and
 * measures the length of what was played.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/RiffWave.h"
#include "platform/audio/WaveFormat.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/dialogs/OptionsServiceFixture.h"
#include "ui/dialogs/options/CSoundAlertsDlg.h"
#include "ui/dialogs/options/SoundAlertRows.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CSoundAlertsDlg;

constexpr int kIncomingTest = 1139;
constexpr int kIncomingSound = 1;
constexpr DWORD kRate = 16000;

// A second of a 440 Hz tone, 16-bit mono PCM.
void WriteOneSecondTone(const std::filesystem::path& path) {
    // One second at 16000 samples a second, two bytes each, gives 32000 bytes of data.
    std::vector<std::int16_t> samples(kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The index is made a double so the phase is not cut to whole numbers; the peak of 8000
        // stays well within 16 bits.
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / kRate));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const auto size = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    EXPECT_NE(WriteRiffWaveHead(file, WaveFormatRecord(MakePcmFormat(16, 1, kRate)), size), 0u);
    EXPECT_EQ(std::fwrite(samples.data(), 1, size, file), size);
    std::fclose(file);
}

std::optional<RiffWaveLayout> Layout(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return std::nullopt;
    }
    const auto layout = ReadRiffWave(file, std::filesystem::file_size(path));
    std::fclose(file);
    return layout;
}

// How long the sound in a WAV file lasts.
std::optional<double> Seconds(const std::filesystem::path& path) {
    const auto layout = Layout(path);
    // A byte rate of zero would mean a division by zero, so such a file has no length.
    if (!layout || layout->format.format.nAvgBytesPerSec == 0) {
        return std::nullopt;
    }
    // For the tone above this is 32000 bytes over 32000 bytes a second, so 1.0.
    return static_cast<double>(layout->dataSize) / layout->format.format.nAvgBytesPerSec;
}

// The program's own tones are where the rows look for their default files beside the program.
TEST(SoundAlertFilesTest, EveryRowsDefaultFileShipsAsAShortPcmTone) {
    for (const auto& row : NAdvOpt::SoundAlertRows()) {
        const std::filesystem::path file = std::filesystem::path(TALVIK_PROGRAM_SOURCES) / row.defaultFile;
        const auto layout = Layout(file);
        // Stops at the first file that is missing or unreadable, since the layout is used right
        // after.
        ASSERT_TRUE(layout) << file;
        EXPECT_EQ(layout->format.format.wFormatTag, WAVE_FORMAT_PCM) << file;
        const std::optional<double> seconds = Seconds(file);
        ASSERT_TRUE(seconds) << file;
        EXPECT_GT(*seconds, 0.05) << file;
        EXPECT_LT(*seconds, 1.5) << file;
    }
}

// Bases are built from left to right, so WavPlayback is there before the options fixture and goes
// after it.
class SoundAlertsServiceTest : protected WavPlayback, public OptionsServiceFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WriteOneSecondTone(m_sound));
        // The path must be stored before the window opens, because the page shows the row from the
        // settings.
        m_controller->GetSettings()->SetSoundPath(kIncomingSound, m_sound.wstring());
        ASSERT_NO_FATAL_FAILURE(OpenOn(CSoundAlertsDlg::kPageId));
    }

    const std::filesystem::path m_sound = m_wavFolder / "second.wav";
};

TEST_F(SoundAlertsServiceTest, TestOnARowAddsItsOneSecondFileToThePlaybackFile) {
    Click(Page(CSoundAlertsDlg::kPageId), kIncomingTest);
    // Three seconds leave room for the one-second sound to play to its end.
    EXPECT_TRUE(RunFor(*m_clock, 3000));
    // The dialog goes first, then the controller, and the file is measured after both.
    m_dialog.reset();
    ReleaseController();
    const std::optional<double> played = Seconds(m_played);
    ASSERT_TRUE(played);
    // Three seconds ran, yet 0.85 to 1.15 seconds are accepted, so neither a second play nor the
    // idle time may end up in the file.
    EXPECT_NEAR(*played, 1.0, 0.15);
}

}  // namespace
}  // namespace test
