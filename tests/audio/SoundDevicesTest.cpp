/*
 * Checks the lists of playback and recording devices: how records are read by index, found by key,
 * id or line, matched to endpoints, and written out as text. The sound systems and the WAV file
 * paths in the environment decide which devices exist, so each test sets these up before it builds
 * a CRenderDevices or CRecordDevices. A lookup that finds nothing gives an empty CAudioDevice, and
 * the fallback to a preferred device is a separate call. The last test instead asks the ALSA layer
 * directly and looks for its errors in the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/CRecordDevices.h"
#include "audio/CRenderDevices.h"
#include "platform/audio/AlsaDevices.h"
#include "platform/audio/NullAudio.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

// Must name the same path as the TALVIK_PLAYBACK_WAV values set in this file, since the device's
// friendly name is built from that path.
const std::wstring kFileDescription = L"WAV file /tmp/talvik-played.wav";

// Compares the fields one at a time with non-fatal checks, so a failure shows every field that
// differs.
void ExpectRecord(const CAudioDevice& device, const CAudioDevice& expected) {
    EXPECT_EQ(device.id, expected.id);
    EXPECT_EQ(device.name, expected.name);
    EXPECT_EQ(device.displayName, expected.displayName);
    EXPECT_EQ(device.line, expected.line);
}

// The null device and a playback file, in that order.
class SoundDevices : public ::testing::Test {
protected:
    SoundDevices() : m_systems({"null", "file"}), m_file("TALVIK_PLAYBACK_WAV", "/tmp/talvik-played.wav") {}

    test::ScopedAudioSystems m_systems;
    test::ScopedEnvironment m_file;
    // Keeps a capture path in the caller's environment from adding a second recording device. The
    // tests count on the capture list holding the null device alone.
    test::ScopedEnvironment m_noCapture{"TALVIK_CAPTURE_WAV", nullptr};
};

TEST_F(SoundDevices, RecordsNameTheEndpointAndShowItsFriendlyName) {
    CRenderDevices playback;
    ExpectRecord(playback.GetDevice(0), {0, L"talvik-null", L"Null device", -1});
    ExpectRecord(playback.GetDevice(1), {1, L"talvik-wav-playback", kFileDescription, -1});
    // One past the end and -1 both give the empty record, so callers need no range check of their
    // own.
    ExpectRecord(playback.GetDevice(2), CAudioDevice{});
    ExpectRecord(playback.GetDevice(-1), CAudioDevice{});
    EXPECT_EQ(playback.GetEndpointName(playback.GetDevice(1)), L"talvik-wav-playback");
    // The first argument tells capture (true) from playback (false). GetWaveIndex then leads from
    // the endpoint back to the index it was asked for.
    const std::optional<plat::AudioEndpoint> endpoint = playback.GetMMDevice(false, 1);
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->friendlyName, kFileDescription);
    EXPECT_EQ(playback.GetWaveIndex(*endpoint), 1);

    CRecordDevices capture;
    ExpectRecord(capture.GetDevice(0), {0, L"talvik-null", L"Null device", -1});
    ExpectRecord(capture.GetDevice(1), CAudioDevice{});
    EXPECT_TRUE(capture.IsCapture());
    EXPECT_FALSE(capture.IsPlayback());
    EXPECT_TRUE(capture.Prepare(capture.GetDevice(0)));
}

TEST_F(SoundDevices, AKeyInAnotherCaseFindsItsRecord) {
    CRenderDevices playback;
    EXPECT_EQ(playback.GetDeviceKey(1, -1), L"talvik-wav-playback");
    // Keys are matched without regard to case, but the record returned carries the list's own
    // spelling.
    ExpectRecord(playback.FindDevice(L"TALVIK-WAV-Playback"), {1, L"talvik-wav-playback", kFileDescription, -1});
    EXPECT_EQ(playback.IndexOf({-1, L"Talvik-Null", L"", -1}), 0);
    EXPECT_EQ(playback.IndexOf({0, L"talvik-null", L"", 0}), -1);
    ExpectRecord(playback.FindByIdAndLine(0, -1), {0, L"talvik-null", L"Null device", -1});
    // Id 0 exists, but only with line -1. Both values must match.
    ExpectRecord(playback.FindByIdAndLine(0, 0), CAudioDevice{});
}

TEST_F(SoundDevices, AStoredKeyThatNamesNoRecordGivesThePreferredDevice) {
    CRenderDevices playback;
    const CAudioDevice stored = playback.FindDevice(L"hw:CARD=Gone,DEV=0");
    ExpectRecord(stored, CAudioDevice{});
    // FindDevice does not fall back by itself. The caller tells a missing device by its negative
    // id and then asks for the preferred one.
    ExpectRecord(stored.id >= 0 ? stored : playback.GetPreferredDevice(), {0, L"talvik-null", L"Null device", -1});
}

TEST(SoundDeviceLists, ThePreferredDeviceIsTheSystemDefaultWhereverItIsListed) {
    // The systems are listed in the opposite order to the fixture's, so the null device has index
    // 1. A preferred device that was merely the first would be the file.
    test::ScopedAudioSystems systems({"file", "null"});
    test::ScopedEnvironment file("TALVIK_PLAYBACK_WAV", "/tmp/talvik-played.wav");
    CRenderDevices playback;
    EXPECT_EQ(playback.GetPreferredDevice().name, L"talvik-null");
    EXPECT_EQ(playback.GetDefaultDevice(false).id, 1);
}

TEST(SoundDeviceLists, WithoutADefaultDeviceTheFirstIsPreferred) {
    test::ScopedAudioSystems systems({"file"});
    test::ScopedEnvironment file("TALVIK_PLAYBACK_WAV", "/tmp/talvik-played.wav");
    CRenderDevices playback;
    // The playback file is never the default device, so the default is empty here while the
    // preferred device is still the first in the list.
    ExpectRecord(playback.GetDefaultDevice(false), CAudioDevice{});
    EXPECT_EQ(playback.GetPreferredDevice().name, L"talvik-wav-playback");
}

TEST(SoundDeviceLists, WithNoDeviceEveryLookupGivesTheEmptyRecord) {
    test::ScopedAudioSystems systems({});
    CRenderDevices playback;
    CRecordDevices capture;
    // Both lists are used through their base class, with IsCapture giving each the direction that
    // fits it.
    for (CSoundDevicesData* list :
         {static_cast<CSoundDevicesData*>(&playback), static_cast<CSoundDevicesData*>(&capture)}) {
        ExpectRecord(list->GetDevice(0), CAudioDevice{});
        ExpectRecord(list->FindByIdAndLine(0, -1), CAudioDevice{});
        ExpectRecord(list->FindDevice(L"talvik-null"), CAudioDevice{});
        ExpectRecord(list->GetPreferredDevice(), CAudioDevice{});
        ExpectRecord(list->GetDefaultDevice(list->IsCapture()), CAudioDevice{});
        // An empty record must not count as found, or a failed lookup could be taken for a real
        // index.
        EXPECT_EQ(list->IndexOf(CAudioDevice{}), -1);
        EXPECT_EQ(list->GetDeviceKey(-1, -1), L"");
        EXPECT_FALSE(list->GetMMDevice(list->IsCapture(), 0));
        std::wstring text;
        list->Dump(text, CAudioDevice{}, true);
        EXPECT_EQ(text, L"");
    }
}

TEST_F(SoundDevices, DumpWritesALinePerDeviceWithItsMarksAndFormats) {
    const struct {
        const char* name;
        plat::DWORD formats;
        std::wstring nullLine;
    } cases[] = {
        {"every format", plat::kEveryStandardFormat, L"Playback device Null device, default\r\n"},
        {"no 44.1 kHz 16-bit mono", plat::WAVE_FORMAT_4S16 | plat::WAVE_FORMAT_1M08,
         L"Playback device Null device, default, 44100hHz format is not supported (supported format 0x00000801)\r\n"},
        {"unknown formats", 0, L"Playback device Null device, default, capabilities unavailable\r\n"},
    };
    for (const auto& c : cases) {
        // The formats belong to a single shared NullAudio, so they outlast the loop and still
        // apply to the capture list below.
        plat::NullAudio::Instance().SetFormats(c.formats);
        CRenderDevices playback;
        std::wstring text = L"Devices:\r\n";
        playback.Dump(text, playback.GetDevice(1), true);
        // Dump appends to the text it is given. Device 1, the file, is the one passed as selected,
        // and its line stays the same whatever the null device reports.
        EXPECT_EQ(text, L"Devices:\r\n" + c.nullLine + L"Playback device " + kFileDescription + L", selected\r\n")
            << c.name;
        // With the last argument false the text already there must survive as well, so the heading
        // stays at position 0.
        playback.Dump(text, playback.GetDevice(1), false);
        EXPECT_EQ(text.find(L"Devices:\r\n"), 0u) << c.name;
    }

    // The null device still reports no formats.
    CRecordDevices capture;
    std::wstring text;
    capture.Dump(text, capture.GetDevice(0), true);
    // The null device is both default and selected here, which fixes the order of the marks:
    // default, selected, then the note on formats.
    EXPECT_EQ(text, L"Recording device Null device, default, selected, capabilities unavailable\r\n");
}

TEST(SoundDeviceLists, TheSoundSystemsOwnErrorsGoToTheLog) {
    // Made before anything touches the sound systems, so that its log is there to receive what
    // libasound reports.
    test::RecordingClient client;
    test::ScopedAudioSystems systems({"null"});
    CRenderDevices devices;
    plat::AlsaDevices alsa;
    // A PCM name libasound does not know yields no formats, and the attempt makes the library
    // report errors of its own. Their number is left open, hence the checks for at least one.
    EXPECT_EQ(alsa.Formats(plat::AudioFlow::Render, "no-such-pcm"), 0u);
    EXPECT_GE(client.Log().Count(L"ALSA lib "), 1u);
    EXPECT_GE(client.Log().Count(L"AUDIO"), 1u);
}

}  // namespace
