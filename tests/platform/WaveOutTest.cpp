/*
 * Tests playback through the waveOut calls: device listing, opening, pacing, reset and scripted
 * failures. The fixture selects the null device on a virtual clock, and Open and Write return the
 * result codes so that tests can expect refusals. A written header comes back once the clock has
 * passed its playing time, and NullAudio keeps a record of each playback with its format, played
 * bytes and resets. At the fixture's format 16 bytes last 1 ms, from which the expected times,
 * positions and byte counts follow. Two further tests need no fixture and deal with the choice of
 * sound systems.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/AudioSystems.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/audio/WaveOut.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// One header with its own bytes.
struct WaveOutTestHeader {
    // lpData is taken from bytes after the move, so it points at the storage this object owns. The
    // object must not be copied or its bytes resized while the header is queued.
    explicit WaveOutTestHeader(std::vector<BYTE> data) : bytes(std::move(data)) {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(bytes.size());
    }
    bool Done() const { return (header.dwFlags & WHDR_DONE) != 0; }

    std::vector<BYTE> bytes;
    WAVEHDR header;
};

// Values step by 7 modulo 256, so index 37 gives 259 and is stored as 3. The pattern repeats only
// after 256 bytes, which makes shifted or lost data visible.
std::vector<BYTE> Ramp(std::size_t size) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<BYTE>(i * 7);
    }
    return bytes;
}

// The null device alone, on a virtual clock, opened at 8 kHz 16-bit mono with an event.
class NullWaveOut : public ::testing::Test {
protected:
    NullWaveOut() : m_systems({"null"}), m_event(CreateEvent(false, false)) {}
    ~NullWaveOut() override {
        // A close is refused while headers are queued, so the reset goes first. The event outlives
        // the device, which may signal it until closed. Tests must get their headers back
        // themselves, as those locals are already destroyed here.
        if (m_handle != nullptr) {
            waveOutReset(m_handle);
            waveOutClose(m_handle);
        }
        CloseHandle(m_event);
    }

    MMRESULT Open(UINT device = 0) {
        // m_format is read at the time of the call, so a test can change it before opening.
        return waveOutOpen(&m_handle, device, &m_format, reinterpret_cast<DWORD_PTR>(m_event), 0, CALLBACK_EVENT);
    }
    MMRESULT Write(WaveOutTestHeader& header) {
        // Preparing is expected to succeed even for a header that is already prepared or still
        // queued; only the result of the write is left to the test.
        EXPECT_EQ(waveOutPrepareHeader(m_handle, &header.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        return waveOutWrite(m_handle, &header.header, sizeof(WAVEHDR));
    }
    DWORD Position() {
        MMTIME time;
        time.wType = TIME_SAMPLES;
        EXPECT_EQ(waveOutGetPosition(m_handle, &time, sizeof time), MMSYSERR_NOERROR);
        // A device may answer in another time format than the one asked for, so the type is
        // checked before the sample member of the union is read.
        EXPECT_EQ(time.wType, TIME_SAMPLES);
        return time.u.sample;
    }

    test::ScopedAudioSystems m_systems;
    ScopedVirtualClock m_clock;
    HANDLE m_event;
    WAVEFORMATEX m_format = MakePcmFormat(16, 1, 8000);
    HWAVEOUT m_handle = nullptr;
};

TEST_F(NullWaveOut, ListsTheNullDeviceAsTheDefault) {
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    WAVEOUTCAPSW caps;
    ASSERT_EQ(waveOutGetDevCapsW(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, L"Null device");
    EXPECT_EQ(caps.dwFormats, 0x000FFFFFu);
    EXPECT_EQ(caps.wChannels, 2);

    DWORD size = 0;
    ASSERT_EQ(waveOutMessage(0, DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&size), 0),
              MMSYSERR_NOERROR);
    // The size is in bytes, hence the division. The query below with one byte less must be
    // refused, not cut short.
    std::vector<wchar_t> id(size / sizeof(wchar_t));
    ASSERT_EQ(waveOutMessage(0, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id.data()), size),
              MMSYSERR_NOERROR);
    EXPECT_STREQ(id.data(), L"talvik-null");
    EXPECT_EQ(waveOutMessage(0, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id.data()), size - 1),
              MMSYSERR_INVALPARAM);

    // 7 is not the expected answer, so reading 0 afterwards proves that the call wrote the value.
    DWORD preferred = 7;
    DWORD status = 7;
    ASSERT_EQ(waveOutMessage(WAVE_MAPPER, DRVM_MAPPER_PREFERRED_GET, reinterpret_cast<DWORD_PTR>(&preferred),
                             reinterpret_cast<DWORD_PTR>(&status)),
              MMSYSERR_NOERROR);
    EXPECT_EQ(preferred, 0u);
    EXPECT_EQ(waveOutGetDevCapsW(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST(WaveDevices, WithoutSoundSystemsThereIsNoDeviceAtAll) {
    // An empty selection leaves nothing for the wave mapper either: asking for its preferred
    // device and opening it fail with different codes.
    test::ScopedAudioSystems systems({});
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    DWORD preferred = 0;
    EXPECT_EQ(waveOutMessage(WAVE_MAPPER, DRVM_MAPPER_PREFERRED_GET, reinterpret_cast<DWORD_PTR>(&preferred), 0),
              MMSYSERR_NODRIVER);
    HWAVEOUT handle = nullptr;
    const WAVEFORMATEX format = MakePcmFormat(16, 1, 8000);
    EXPECT_EQ(waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
}

TEST(WaveDevices, AnUnknownSoundSystemIsRefusedWithTheValidChoices) {
    std::string error;
    // One unknown name is enough to refuse the whole list, although "null" is valid, and the
    // message names just the unknown one.
    EXPECT_FALSE(SelectAudioSystems({"null", "oss"}, &error));
    EXPECT_EQ(error, "unknown sound system \"oss\"; valid choices: alsa, null, file");
}

TEST_F(NullWaveOut, TheWaveMapperOpensTheDefaultDevice) {
    ASSERT_EQ(Open(WAVE_MAPPER), MMSYSERR_NOERROR);
    // The record made by NullAudio shows that the mapper's opening reached the null device with
    // the caller's format.
    ASSERT_EQ(NullAudio::Instance().Playbacks().size(), 1u);
    EXPECT_EQ(NullAudio::Instance().Playbacks()[0].format.nSamplesPerSec, 8000u);
}

TEST_F(NullWaveOut, OnlyIntegerPcmWithConsistentFieldsOpens) {
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        DWORD flags;
        MMRESULT result;
    };
    WAVEFORMATEX floats = MakePcmFormat(32, 1, 8000);
    // Only the tag differs from valid 32-bit PCM, so the tag alone must cause the refusal.
    floats.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    WAVEFORMATEX misaligned = MakePcmFormat(16, 2, 8000);
    // 16-bit stereo needs 4 bytes per frame; 2 would fit mono.
    misaligned.nBlockAlign = 2;
    const Case cases[] = {
        {"16-bit stereo", MakePcmFormat(16, 2, 44100), CALLBACK_NULL, MMSYSERR_NOERROR},
        {"24-bit mono, direct", MakePcmFormat(24, 1, 48000), CALLBACK_NULL | WAVE_FORMAT_DIRECT, MMSYSERR_NOERROR},
        {"float", floats, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"12 bits", MakePcmFormat(12, 1, 8000), CALLBACK_NULL, WAVERR_BADFORMAT},
        {"no channel", MakePcmFormat(16, 0, 8000), CALLBACK_NULL, WAVERR_BADFORMAT},
        {"no rate", MakePcmFormat(16, 1, 0), CALLBACK_NULL, WAVERR_BADFORMAT},
        {"block align of another channel count", misaligned, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"a window callback", MakePcmFormat(16, 1, 8000), 0x00010000, MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) {
        // Starts as null in each round, so only cases that really opened are closed. m_handle is
        // not used here and the destructor has nothing to do.
        HWAVEOUT handle = nullptr;
        EXPECT_EQ(waveOutOpen(&handle, 0, &c.format, 0, 0, c.flags), c.result) << c.name;
        if (handle != nullptr) {
            EXPECT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
        }
    }
}

TEST_F(NullWaveOut, AHeaderComesBackOnceItHasBeenPlayedNotAMillisecondEarlier) {
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    // 1600 bytes are 800 samples of 2 bytes, which last 100 ms at 8 kHz.
    WaveOutTestHeader header(Ramp(1600));
    ASSERT_EQ(Write(header), MMSYSERR_NOERROR);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return header.Done(); }, 100));
    EXPECT_EQ(WaitForSingleObject(m_event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(Position(), 800u);
    EXPECT_EQ(NullAudio::Instance().Playbacks()[0].played, header.bytes);
}

TEST_F(NullWaveOut, HeadersPlayOneAfterAnotherAndAnEmptyOneComesBackAtOnce) {
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    WaveOutTestHeader first(Ramp(160));
    WaveOutTestHeader empty({});
    WaveOutTestHeader last(Ramp(320));
    ASSERT_EQ(Write(first), MMSYSERR_NOERROR);
    ASSERT_EQ(Write(empty), MMSYSERR_NOERROR);
    ASSERT_EQ(Write(last), MMSYSERR_NOERROR);
    // The empty header waits its turn behind the first one and adds no time of its own, so both
    // are back at 10 ms. The last needs 20 ms more, and the position ends at (160 + 320) / 2 = 240
    // samples.
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return first.Done() && empty.Done(); }, 10));
    EXPECT_FALSE(last.Done());
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return last.Done(); }, 20));
    EXPECT_EQ(Position(), 240u);
}

TEST_F(NullWaveOut, ResetHandsBackEveryHeaderAndKeepsOnlyWhatWasPlayed) {
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    WaveOutTestHeader first(Ramp(1600));
    WaveOutTestHeader second(Ramp(1600));
    ASSERT_EQ(Write(first), MMSYSERR_NOERROR);
    ASSERT_EQ(Write(second), MMSYSERR_NOERROR);
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    m_clock->Advance(25);
    // 25 ms at 8 samples per ms give 200 samples, which are the 400 bytes kept as played below.
    EXPECT_EQ(Position(), 200u);
    // The refused close leaves the handle open, so the reset can still use it.
    EXPECT_EQ(waveOutClose(m_handle), WAVERR_STILLPLAYING);

    ASSERT_EQ(waveOutReset(m_handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(first.Done());
    EXPECT_TRUE(second.Done());
    EXPECT_EQ(Position(), 0u);
    const NullPlayback playback = NullAudio::Instance().Playbacks()[0];
    EXPECT_EQ(playback.resets, 1u);
    EXPECT_EQ(playback.played, std::vector<BYTE>(first.bytes.begin(), first.bytes.begin() + 400));

    ASSERT_EQ(waveOutClose(m_handle), MMSYSERR_NOERROR);
    // The record stays available after the close. It is fetched again because `playback` was
    // copied before the device was closed.
    EXPECT_NE(NullAudio::Instance().Playbacks()[0].closeTick, 0u);
    EXPECT_EQ(waveOutReset(m_handle), MMSYSERR_INVALHANDLE);
    // The handle is no longer valid, and the destructor must not use it.
    m_handle = nullptr;
}

TEST_F(NullWaveOut, ScriptedRefusalsAndWriteFailures) {
    // The function is asked at each opening. It refuses 8 kHz playback only, so the change to 44.1
    // kHz below is what lets the second opening through.
    NullAudio::Instance().SetOpenResult([](AudioFlow flow, const WAVEFORMATEX& format) {
        return flow == AudioFlow::Render && format.nSamplesPerSec == 8000 ? WAVERR_BADFORMAT : MMSYSERR_NOERROR;
    });
    EXPECT_EQ(Open(), WAVERR_BADFORMAT);
    m_format = MakePcmFormat(16, 2, 44100);
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);

    NullAudio::Instance().FailWrites(1);
    WaveOutTestHeader header(Ramp(16));
    EXPECT_EQ(Write(header), MMSYSERR_ERROR);
    EXPECT_EQ(Write(header), MMSYSERR_NOERROR);
    // The clock has not moved, so the header from the write before is still queued and cannot be
    // queued twice.
    EXPECT_EQ(Write(header), WAVERR_STILLPLAYING);
    // Gets the header back while it still exists; it is destroyed before the fixture's own reset.
    EXPECT_EQ(waveOutReset(m_handle), MMSYSERR_NOERROR);
}

TEST_F(NullWaveOut, HeadersAreHandedBackTogetherInTheChosenOrder) {
    NullAudio::Instance().HandBackTogether({1, 0});
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    WaveOutTestHeader first(Ramp(160));
    WaveOutTestHeader second(Ramp(160));
    ASSERT_EQ(Write(first), MMSYSERR_NOERROR);
    ASSERT_EQ(Write(second), MMSYSERR_NOERROR);
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    m_clock->Advance(10);
    // Lets the device react to the step before the negative check. The first header has been
    // played by now but is held until the second is finished, at 20 ms.
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_FALSE(first.Done());
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return first.Done() && second.Done(); }, 10));
}

}  // namespace
