/*
 * Runs the waveOut and waveIn calls against devices backed by WAV files, with playing and
 * recording paced by a virtual clock. The fixture selects the file sound system and names both
 * files through environment variables. Play sends one header to the device and closes it, after
 * which ReadWav parses the file that was written. Record goes the other way: a test writes the
 * input with WriteWav, then compares what the device put in the header. Both helpers move the
 * clock through RunFor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/RiffWave.h"
#include "platform/audio/WaveIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// lpData points into this object's own bytes, so bytes must not be resized while a device holds
// the header, and a copy of the struct would still point at the original's buffer.
struct TestHeader {
    explicit TestHeader(std::vector<BYTE> data) : bytes(std::move(data)) {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(bytes.size());
    }
    bool Done() const { return (header.dwFlags & WHDR_DONE) != 0; }

    std::vector<BYTE> bytes;
    WAVEHDR header;
};

// 16-bit samples counting up from `first`.
std::vector<BYTE> Counting(std::size_t samples, int first = 1) {
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < samples; ++i) {
        // Low byte first, as WAV data is stored: 1000 is 0x03E8 and becomes E8 03.
        const auto value = static_cast<std::uint16_t>(first + static_cast<int>(i));
        bytes.push_back(static_cast<BYTE>(value));
        bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    return bytes;
}

struct WavFile {
    RiffWaveLayout layout;
    std::vector<BYTE> data;
    std::uint32_t riffSize = 0;
    std::uint64_t fileSize = 0;
};

// The parser works on an open FILE and the total size, while the data is cut out of the copy in
// memory at the offsets the parser found. Gives nullopt when the file cannot be opened or its
// layout cannot be read.
std::optional<WavFile> ReadWav(const std::filesystem::path& path) {
    const std::string bytes = test::ReadFileBytes(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    const std::optional<RiffWaveLayout> layout = ReadRiffWave(file, bytes.size());
    std::fclose(file);
    if (!layout) {
        return std::nullopt;
    }
    WavFile wav;
    wav.layout = *layout;
    wav.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(layout->dataStart),
                    bytes.begin() + static_cast<std::ptrdiff_t>(layout->dataStart + layout->dataSize));
    // The RIFF size sits at offset 4, low byte first. The top byte is widened to unsigned before
    // its shift, since a BYTE promotes to int and 0x80 or more shifted by 24 does not fit a signed
    // int.
    wav.riffSize = static_cast<BYTE>(bytes[4]) | static_cast<BYTE>(bytes[5]) << 8 | static_cast<BYTE>(bytes[6]) << 16 |
                   static_cast<std::uint32_t>(static_cast<BYTE>(bytes[7])) << 24;
    wav.fileSize = bytes.size();
    return wav;
}

// The assertions return from this helper alone, so the calling test goes on after a failure here.
// A data start of 0 is taken as a failed write of the head.
void WriteWav(const std::filesystem::path& path, const WAVEFORMATEX& format, const std::vector<BYTE>& data) {
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    const std::uint64_t dataStart = WriteRiffWaveHead(file, format, static_cast<std::uint32_t>(data.size()));
    ASSERT_NE(dataStart, 0u);
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
}

class WavFileDevices : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_folder has to stay before the two variables
    // whose values are paths inside it.
    WavFileDevices()
        : m_systems({"file"}),
          m_playback("TALVIK_PLAYBACK_WAV", (m_folder / "played.wav").c_str()),
          m_capture("TALVIK_CAPTURE_WAV", (m_folder / "input.wav").c_str()) {}

    // Plays `bytes` in `format` on the playback file device, to the end, and closes it.
    void Play(const WAVEFORMATEX& format, std::vector<BYTE> bytes) {
        ASSERT_EQ(waveOutGetNumDevs(), 1u);
        HWAVEOUT handle = nullptr;
        ASSERT_EQ(waveOutOpen(&handle, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        TestHeader header(std::move(bytes));
        ASSERT_EQ(waveOutPrepareHeader(handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        // Playing time in ms: 1600 bytes at 16000 bytes per second give 100.
        RunFor(header, header.bytes.size() * 1000 / format.nAvgBytesPerSec);
        ASSERT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
    }

    // Lets the device run for `ms` once it waits, and for the header to come back.
    void RunFor(const TestHeader& header, std::uint64_t ms) {
        // Time moves once the device is waiting on the clock, so the step counts against a wait
        // that has begun. The header is then polled, because it may come back a moment after the
        // step.
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        m_clock->Advance(ms);
        EXPECT_TRUE(test::Eventually([&] { return header.Done(); }));
    }

    // Records `size` bytes in `format` from the capture file device.
    std::vector<BYTE> Record(const WAVEFORMATEX& format, std::size_t size) {
        // ASSERT macros need a void function, so the checks here are EXPECT and the recording
        // carries on after a failure.
        EXPECT_EQ(waveInGetNumDevs(), 1u);
        HWAVEIN handle = nullptr;
        EXPECT_EQ(waveInOpen(&handle, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        // 0xEE differs from 16-bit silence, which is 0, so bytes the device left alone show up.
        TestHeader header(std::vector<BYTE>(size, 0xEE));
        waveInPrepareHeader(handle, &header.header, sizeof(WAVEHDR));
        waveInAddBuffer(handle, &header.header, sizeof(WAVEHDR));
        waveInStart(handle);
        // Rounded up to cover a last part of a millisecond: 400 bytes at 32000 bytes per second
        // take 12.5 ms and give 13, while at 16000 they give exactly 25.
        RunFor(header, (size * 1000 + format.nAvgBytesPerSec - 1) / format.nAvgBytesPerSec);
        waveInReset(handle);
        EXPECT_EQ(waveInClose(handle), MMSYSERR_NOERROR);
        // Cut to the recorded count, so a short recording fails the comparison by its size.
        return {header.bytes.begin(), header.bytes.begin() + header.header.dwBytesRecorded};
    }

    test::TempFolder m_folder;
    test::ScopedAudioSystems m_systems;
    test::ScopedEnvironment m_playback;
    test::ScopedEnvironment m_capture;
    ScopedVirtualClock m_clock;
};

TEST_F(WavFileDevices, AreListedWhileTheirVariablesAreSet) {
    WAVEOUTCAPSW caps;
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    ASSERT_EQ(waveOutGetDevCapsW(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    // szPname holds 32 characters including the terminator, so the expected name is cut to 31.
    EXPECT_EQ(std::wstring(caps.szPname),
              std::wstring(L"WAV file " + (m_folder / "played.wav").wstring()).substr(0, 31));
    const AudioEndpointList endpoints = ListAudioEndpoints(AudioFlow::Capture);
    ASSERT_EQ(endpoints.active.size(), 1u);
    EXPECT_EQ(endpoints.active[0].id, L"talvik-wav-capture");
    EXPECT_EQ(endpoints.defaultCommunicationsId, L"");

    // Removing the variable changes the very next device count, with no new selection of sound
    // systems, and leaves the capture device listed.
    test::ScopedEnvironment unset("TALVIK_PLAYBACK_WAV", nullptr);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_EQ(waveInGetNumDevs(), 1u);
}

TEST_F(WavFileDevices, PlaybackAppendsInTheFirstFormatAndSetsTheSizesOnClose) {
    const WAVEFORMATEX mono = MakePcmFormat(16, 1, 8000);
    Play(mono, Counting(800));
    std::optional<WavFile> wav = ReadWav(m_folder / "played.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->layout.format.format.nSamplesPerSec, 8000u);
    EXPECT_EQ(wav->data, Counting(800));
    // The RIFF size leaves out the 8 bytes of the tag and of the size field itself.
    EXPECT_EQ(wav->riffSize, wav->fileSize - 8);

    // A later opening in another format is converted to the file's: stereo is mixed to mono.
    std::vector<BYTE> stereo;
    const std::vector<BYTE> more = Counting(400, 1000);
    for (std::size_t i = 0; i < more.size(); i += 2) {
        // Each 16-bit sample goes to both channels, so mixing equal left and right values must
        // give back the sample itself and the expected data is simply `more`.
        stereo.insert(stereo.end(), {more[i], more[i + 1], more[i], more[i + 1]});
    }
    Play(MakePcmFormat(16, 2, 8000), stereo);
    wav = ReadWav(m_folder / "played.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->layout.format.format.nChannels, 1);
    std::vector<BYTE> expected = Counting(800);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(wav->data, expected);
    EXPECT_EQ(wav->riffSize, wav->fileSize - 8);
    // The data chunk must reach the end of the file, which shows that its size was updated for the
    // second playing too.
    EXPECT_EQ(wav->layout.dataStart + wav->layout.dataSize, wav->fileSize);
}

TEST_F(WavFileDevices, CaptureRecordsTheFileInTheOpenedFormatThenSilence) {
    WriteWav(m_folder / "input.wav", MakePcmFormat(16, 1, 8000), Counting(100));
    std::vector<BYTE> expected = Counting(100);
    // 100 samples are 200 bytes; the other 200 bytes of the recording lie past the end of the file
    // and must be zero.
    expected.resize(400, 0);
    EXPECT_EQ(Record(MakePcmFormat(16, 1, 8000), 400), expected);

    // Another opening starts at the beginning of the file again. 400 stereo bytes hold 100 frames,
    // so the 100 mono samples fill them with no silence left over.
    std::vector<BYTE> stereo;
    for (std::size_t i = 0; i < 200; i += 2) {
        stereo.insert(stereo.end(), {expected[i], expected[i + 1], expected[i], expected[i + 1]});
    }
    EXPECT_EQ(Record(MakePcmFormat(16, 2, 8000), 400), stereo);
}

TEST_F(WavFileDevices, AMissingCaptureFileCannotBeOpened) {
    HWAVEIN handle = nullptr;
    const WAVEFORMATEX format = MakePcmFormat(16, 1, 8000);
    // The variable alone makes the device appear; the file is first needed when the device is
    // opened.
    ASSERT_EQ(waveInGetNumDevs(), 1u);
    EXPECT_EQ(waveInOpen(&handle, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_ERROR);
}

}  // namespace
