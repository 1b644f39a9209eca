/*
 * Plays tones through the speaker into real outputs instead of the null device: a WAV file, and
 * libasound's "null" PCM. The file test runs on the fixture's virtual clock and then reads the
 * same file back through the waveIn calls, comparing every byte. The libasound test needs the real
 * clock, so it does without the fixture and builds its own client, settings and speaker. It skips
 * itself where that PCM is not listed or cannot be opened.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/CAudioFilterSpkWin32.h"
#include "audio/CRenderDevices.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/WaveIn.h"
#include "platform/audio/WaveOut.h"
#include "tests/audio/SpeakerFixture.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

// Buffers carry a pointer to their format, so it has to live longer than any buffer pushed. At
// namespace scope it does.
const CAudioFormat kVoice(16, 1, 16000);

class SpeakerOnWavFiles : public test::SpeakerFixture {
protected:
    SpeakerOnWavFiles() : SpeakerFixture({"file"}) {}

    // Destroyed before the base class's members, the speaker among them, so a test must stop the
    // speaker before it ends if a file in here is still being played into.
    test::TempFolder m_folder;
};

// What the speaker plays into the playback file, the capture device records from it unchanged.
TEST_F(SpeakerOnWavFiles, ATonePlayedIntoTheFileIsCapturedBackSampleForSample) {
    const std::string path = (m_folder / "tone.wav").string();
    // 200 ms at 16000 Hz mono 16-bit is 3200 samples, or 6400 bytes.
    const std::vector<std::uint8_t> tone = test::Tone(kVoice, 200);
    {
        // The path is set before the device list is built and only for this block, so playback is
        // over before the file becomes a capture source.
        test::ScopedEnvironment playback("TALVIK_PLAYBACK_WAV", path.c_str());
        CRenderDevices devices;
        const CAudioDevice file = devices.FindDevice(L"talvik-wav-playback");
        ASSERT_EQ(file.id, 0);
        // Chosen before the first push, because the first buffer is what opens the device.
        m_speaker->SetDevice(file);
        const auto played = Push(tone, kVoice);
        Play(200);
        ASSERT_TRUE(test::Eventually([&] { return played->Played(); }));
        // Closes the playback device before the same file is opened for capture.
        m_speaker->Stop();
    }

    test::ScopedEnvironment capture("TALVIK_CAPTURE_WAV", path.c_str());
    ASSERT_EQ(plat::waveInGetNumDevs(), 1u);
    plat::HWAVEIN handle = nullptr;
    const plat::WAVEFORMATEX format = kVoice.ToWaveFormat();
    // Opened without a callback, so the end of the recording is found by polling the header's
    // flags.
    ASSERT_EQ(plat::waveInOpen(&handle, 0, &format, 0, 0, plat::CALLBACK_NULL), plat::MMSYSERR_NOERROR);
    // Exactly as long as the tone, so one header is full after 200 ms. The header points into this
    // vector, which must not be resized while the device holds it.
    std::vector<std::uint8_t> recorded(tone.size());
    plat::WAVEHDR header;
    header.lpData = recorded.data();
    header.dwBufferLength = static_cast<plat::DWORD>(recorded.size());
    ASSERT_EQ(plat::waveInPrepareHeader(handle, &header, sizeof header), plat::MMSYSERR_NOERROR);
    ASSERT_EQ(plat::waveInAddBuffer(handle, &header, sizeof header), plat::MMSYSERR_NOERROR);
    ASSERT_EQ(plat::waveInStart(handle), plat::MMSYSERR_NOERROR);
    Play(200);
    EXPECT_TRUE(test::Eventually([&] { return (header.dwFlags & plat::WHDR_DONE) != 0; }));
    // A waveIn device cannot be closed while it still holds buffers. The reset hands back any that
    // remain.
    EXPECT_EQ(plat::waveInReset(handle), plat::MMSYSERR_NOERROR);
    EXPECT_EQ(plat::waveInClose(handle), plat::MMSYSERR_NOERROR);
    EXPECT_EQ(recorded, tone);
}

// libasound's "null" PCM on the real clock: it takes the samples at once, so nothing here depends on timing.
TEST(SpeakerOnAlsa, BuffersPlayedOnTheNullPcmAreReportedPlayed) {
    test::IsolatedRoot root;
    test::ScopedAudioSystems systems({"alsa"});
    CRenderDevices devices;
    const CAudioDevice null = devices.FindDevice(L"null");
    if (null.id < 0) {
        GTEST_SKIP() << "libasound lists no \"null\" playback PCM here";
    }
    plat::HWAVEOUT probe = nullptr;
    const plat::WAVEFORMATEX format = kVoice.ToWaveFormat();
    // A listed PCM may still fail to open on this machine. Trying it first turns that into a skip
    // instead of a failure of the speaker.
    const plat::MMRESULT opened =
        plat::waveOutOpen(&probe, static_cast<plat::UINT>(null.id), &format, 0, 0, plat::CALLBACK_NULL);
    if (opened != plat::MMSYSERR_NOERROR) {
        GTEST_SKIP() << "libasound cannot open its \"null\" PCM here (result " << opened << ")";
    }
    // The probe is closed before the speaker opens the same device.
    plat::waveOutClose(probe);

    test::RecordingClient client;
    // Stands in for the fixture's settings store, and is in place before the speaker is built, as
    // it is there.
    client.SetResult("GetSettings", std::make_shared<CUserSettingsWin32>(nullptr, L"", L""));
    auto speaker = std::make_shared<CAudioFilterSpkWin32>(&client, 10);
    speaker->SetDevice(null);
    std::vector<std::shared_ptr<test::PlayedRecorder>> recorders;
    for (int i = 0; i < 3; ++i) {
        // Each buffer gets its own recorder, so one lost callback cannot be hidden by another that
        // fires twice.
        recorders.push_back(std::make_shared<test::PlayedRecorder>());
        AudioBufferDesc buffer;
        const std::vector<std::uint8_t> tone = test::Tone(kVoice, 60);
        buffer.data = std::make_shared<std::uint8_t[]>(tone.size());
        std::copy(tone.begin(), tone.end(), buffer.data.get());
        buffer.size = static_cast<std::uint32_t>(tone.size());
        buffer.format = &kVoice;
        buffer.callback = recorders.back();
        speaker->ProcessBuffer(buffer);
    }
    for (const auto& recorder : recorders) {
        EXPECT_TRUE(test::Eventually([&] { return recorder->Played(); }));
    }
    // The device stays open after the last buffer has played. Running out of audio does not close
    // it.
    EXPECT_TRUE(speaker->IsReady());
    EXPECT_EQ(client.Log().Count(L"Failed waveOutOpen"), 0u);
}

}  // namespace
