/*
 * Checks the text of the audio device report, first on a hand-made endpoint list and then on the
 * devices of the null audio system. TwoSpeakers gives one device with a volume and sessions and
 * one with neither, so one expected text covers both forms of a device line. The sections are
 * appended to the caller's string, so the order of calls is the order of the text.
 */
#include <gtest/gtest.h>

#include "foundation/CAudioEndpointReport.h"
#include "tests/support/ScopedAudioSystems.h"

namespace {

plat::AudioEndpointList TwoSpeakers() {
    // The level 0.755 shows as 76% and -6.02 as -6.0 dB, so both roundings are covered.
    plat::AudioEndpoint speakers{L"{0.0.0}.{spk}", L"Speakers", true, 0.755f, -6.02f, false, {}};
    // The sessions cover a name cut from a path with backslashes or slashes, the system sounds
    // flag and an empty path. Where the fourth field is false, the line ends after the state.
    speakers.sessions = {
        {L"C:\\Program Files\\talvik\\talvik.exe", false, plat::AudioSessionState::Active, true, 1.0f, false},
        {L"", true, plat::AudioSessionState::Inactive, true, 0.5f, true},
        {L"", false, plat::AudioSessionState::Expired, false, 0, false},
        {L"/usr/bin/player", false, plat::AudioSessionState::Active, false, 0, false},
    };
    plat::AudioEndpoint headset{L"{0.0.0}.{hs}", L"Headset", false, 0, 0, false, {}};
    return {L"{0.0.0}.{hs}", {speakers, headset}};
}

TEST(AudioEndpointReport, ASectionListsDevicesVolumesAndSessions) {
    std::wstring text;
    EXPECT_FALSE(
        foundation::AppendAudioEndpointSection(text, plat::AudioFlow::Render, TwoSpeakers(), L"{0.0.0}.{spk}"));
    EXPECT_EQ(text,
              L"\nPlayback audio devices"
              L"\n\t0. Speakers [Selected]; device level 76% (-6.0 dB), Mute: off"
              L"\n\t\ttalvik.exe: [Active], : level 100% , Mute: off"
              L"\n\t\t<System sounds>: [Inactive], : level 50% , Mute: ON"
              L"\n\t\t<Unknown>: [Expired], "
              L"\n\t\tplayer: [Active], "
              L"\n\t1. Headset [Default]");
}

TEST(AudioEndpointReport, TheSelectedMarkBelongsToItsOwnSection) {
    std::wstring text;
    plat::AudioEndpointList list = TwoSpeakers();
    // Only the headset lacks a volume, and without it the result changes from false to true.
    list.active.pop_back();
    EXPECT_TRUE(foundation::AppendAudioEndpointSection(text, plat::AudioFlow::Render, list, L"{0.0.0}.{spk}"));
    EXPECT_TRUE(foundation::AppendAudioEndpointSection(text, plat::AudioFlow::Capture, list, L"{0.0.0}.{mic}"));
    const auto recording = text.find(L"\nRecording audio devices");
    ASSERT_NE(recording, std::wstring::npos);
    EXPECT_NE(text.find(L"[Selected]"), std::wstring::npos);
    EXPECT_LT(text.find(L"[Selected]"), recording);
    EXPECT_EQ(text.find(L"[Selected]", recording), std::wstring::npos);
}

// The system's devices have no volume that the report could read.
TEST(AudioEndpointReport, FinishListsPlaybackBeforeRecording) {
    test::ScopedAudioSystems systems({"null"});
    const CAudioEndpointReport report(L"mic", L"talvik-null");
    std::wstring text = L"System:";
    EXPECT_FALSE(report.Finish(text));
    EXPECT_EQ(text,
              L"System:\nPlayback audio devices\n\t0. Null device [Default] [Selected]"
              L"\nRecording audio devices\n\t0. Null device [Default]\n\n");
}

}  // namespace
