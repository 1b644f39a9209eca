/*
 * Drives the controller's radio interfaces, its voice activation and its notification sounds
 * without hardware. Radio tests store the settings, have the controller rebuild its input and
 * output from them, and read the result from the interface types and the gateway statistics. Voice
 * activation tests queue tones at the null microphone and run virtual time, or step the watchdog
 * by hand. Sound tests write a wave file and measure what the null speaker played beyond what it
 * had played before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/CCm108Device.h"
#include "audio/CComPortCtrl.h"
#include "audio/CVoxRadioEventProvider.h"
#include "contacts/CNotificationMng.h"
#include "foundation/CConditionGate.h"
#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProgramPaths.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/PcmSamples.h"
#include "tests/app/IncomingVoiceFixture.h"
#include "tests/app/TransmitIndicatorViews.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/CodedWave.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// The radio gateway's side of the controller, with scripted serial ports and hidraw devices in place of hardware.
class ControllerRadioTest : public IncomingVoiceFixture {
protected:
    // Only stores the two kinds, the output's as the first setting and the input's as the second;
    // the interfaces change when ReconfigureRadioInterfaces is called. In these tests 2 gives the
    // CM108 device, output 1 the COM port and input 7 voice activation.
    void Configure(int outputKind, int inputKind) {
        CRadioPortSettings tx;
        tx.keying = outputKind;
        CRadioPortSettings rx;
        rx.keying = inputKind;
        m_controller->GetSettings()->SetRadioSettings(tx, rx);
    }

    ScopedSerial m_ports;
    ScopedHidraw m_hidraw;
};

// What the null speaker played, its first channel; the device stays open from one sound to the next.
std::vector<float> Played() {
    std::vector<float> values;
    // Joins all playbacks in order, so the size only grows until the null audio is cleared, and a
    // caller can remember it as the point where the next sound begins.
    for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
        // A playback whose format cannot be described is left out.
        if (const auto layout = plat::DescribePcm(playback.format)) {
            const auto played = DecodeChannel(playback.played.data(), playback.played.size(), *layout);
            values.insert(values.end(), played.begin(), played.end());
        }
    }
    return values;
}

// The level in dB of full scale of what was played after the first `skipped` values; none yet is -200.
double LevelAfter(std::size_t skipped) {
    const std::vector<float> values = Played();
    // `skipped` is an earlier size of Played(). If it was 8000 and is 8000 still, the result is
    // -200, below any level a test waits for, so the wait goes on instead of averaging an empty
    // range. Otherwise the mean covers everything after that point, silence included.
    return values.size() > skipped ? RmsDb(std::vector<float>(values.begin() + skipped, values.end())) : -200.0;
}

template <class Kind>
bool IsA(const std::shared_ptr<CRadioEventProvider>& radio) {
    // A null pointer also gives false, so a check for a kind fails when there is no interface at
    // all.
    return std::dynamic_pointer_cast<Kind>(radio) != nullptr;
}

TEST_F(ControllerRadioTest, TheRadioSettingsChooseTheInterfacesAndOneKindServesBothSides) {
    // Interfaces are built only while signed in; signed out, the same call just releases them.
    m_controller->SetSessionState(SessionState::SignedIn);
    Configure(2, 2);
    m_controller->ReconfigureRadioInterfaces();
    const auto output = m_controller->GetRadioOutput();
    EXPECT_TRUE(IsA<DEVICES::CCm108Device>(output));
    EXPECT_EQ(m_controller->GetRadioInput(), output) << "one device for both sides";
    // Index 0 is the output and 1 the input, as the pair COM and VOX shows further down.
    EXPECT_EQ(m_controller->GetGatewayStatistics().kindNames[0], L"CM108");
    EXPECT_EQ(m_controller->GetGatewayStatistics().kindNames[1], L"CM108");

    Configure(1, 7);
    // Sets both line states away from zero, so that the zeros checked below come from the rebuild
    // and not from a start value.
    m_controller->SetGatewayLineStates(1, 1);
    m_controller->ReconfigureRadioInterfaces();
    EXPECT_TRUE(IsA<CComPortCtrl>(m_controller->GetRadioOutput()));
    EXPECT_TRUE(IsA<CVoxRadioEventProvider>(m_controller->GetRadioInput()));
    const controller::GatewayStatistics statistics = m_controller->GetGatewayStatistics();
    EXPECT_EQ(statistics.kindNames[0], L"COM");
    EXPECT_EQ(statistics.kindNames[1], L"VOX");
    EXPECT_EQ(statistics.lineStates, (std::array<int, 2>{0, 0})) << "cleared by the new interfaces";
}

TEST_F(ControllerRadioTest, WhileSignedOutReconfiguringOnlyReleasesTheInterfaces) {
    m_controller->SetSessionState(SessionState::SignedIn);
    Configure(0, 0);
    m_controller->ReconfigureRadioInterfaces();
    // There has to be an interface first, or the empty pointers at the end would prove nothing.
    ASSERT_TRUE(m_controller->GetRadioOutput());
    m_controller->SetSessionState(SessionState::SignedOut);
    m_controller->ReconfigureRadioInterfaces();
    EXPECT_FALSE(m_controller->GetRadioOutput());
    EXPECT_FALSE(m_controller->GetRadioInput());
}

TEST_F(ControllerRadioTest, IncomingAudioKeysTheRadioOnlyInGatewayModeAndWithTheFlag) {
    m_controller->SetSessionState(SessionState::SignedIn);
    Configure(0, 0);
    m_controller->ReconfigureRadioInterfaces();
    m_controller->OnIncomingAudioStart(true);
    EXPECT_EQ(m_controller->GetGatewayStatistics().receptions, 0) << "outside gateway mode";

    m_controller->gateway = true;
    m_controller->OnIncomingAudioStart(false);
    EXPECT_EQ(m_controller->GetGatewayStatistics().receptions, 0) << "without the flag";
    // With gateway mode and the flag together the count goes from 0 to 1. The two calls before had
    // one of them each and left it at 0.
    m_controller->OnIncomingAudioStart(true);
    EXPECT_EQ(m_controller->GetGatewayStatistics().receptions, 1);
    EXPECT_TRUE(m_controller->GetGatewayStatistics().receiving);
    m_controller->OnIncomingAudioEnd(true);
    EXPECT_FALSE(m_controller->GetGatewayStatistics().receiving);
}

TEST_F(ControllerRadioTest, StoppingRecordingWhenNothingRunsSucceedsAndLeavesNoVoiceActivation) {
    // Stopping counts as success even when there is no recording to stop.
    EXPECT_TRUE(m_controller->StartRecording(false));
    EXPECT_FALSE(m_controller->HasVox());
}

TEST_F(ControllerRadioTest, RecordingStartsVoiceActivationOnTheMicrophone) {
    EXPECT_TRUE(m_controller->StartRecording(true));
    EXPECT_TRUE(m_controller->HasVox());
    EXPECT_TRUE(m_controller->StartRecording(false));
    EXPECT_FALSE(m_controller->HasVox());
}

TEST_F(ControllerRadioTest, ResettingVoiceActivationHasTheRunningDetectorTakeTheNewThresholds) {
    TransmitIndicatorViews views;
    m_controller->SetViews(&views);
    const auto settings = m_controller->GetSettings();
    settings->SetVoxTriggerTime(100);
    settings->SetVoxRelaxationTime(500);
    settings->SetVoxActivationThreshold(-10);
    settings->SetVoxDeactivationThreshold(-12);
    ASSERT_TRUE(m_controller->StartRecording(true));
    // About -21 dB of full scale: below -10 dB, far above -40 dB even after the noise suppression's share.
    constexpr std::int16_t kMagnitude = 3000;
    constexpr std::size_t kTwoSeconds = 2 * 2 * 48000;
    plat::NullAudio::Instance().QueueInput(SteadyTone(kMagnitude, kTwoSeconds));
    // The 1500 ms are shorter than the two seconds of tone queued, so the detector hears sound
    // throughout, and far longer than the 100 ms trigger time. That nothing activates is then due
    // to the -10 dB threshold.
    ASSERT_TRUE(RunFor(*m_clock, 1500));
    EXPECT_EQ(views.activations, 0);

    settings->SetVoxActivationThreshold(-40);
    settings->SetVoxDeactivationThreshold(-45);
    m_controller->ResetVox();
    // At most half a second of the first tone is left by now, so a second one is queued to cover
    // the 2000 ms of waiting.
    plat::NullAudio::Instance().QueueInput(SteadyTone(kMagnitude, kTwoSeconds));
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return views.activations > 0; }, 2000))
        << "the running detector, the microphone not restarted";
    m_controller->StartRecording(false);
    // The views are a local of this test while the controller lives on in the fixture, so the
    // pointer is taken back before they are destroyed.
    m_controller->SetViews(nullptr);
}

TEST_F(ControllerRadioTest, AMicrophoneErrorIsNotedOnceAndClosesTheGate) {
    // The two calls differ in their flag and each writes a log line of its own, yet they share one
    // notification.
    m_controller->OnMicError(false);
    m_controller->OnMicError(true);
    EXPECT_EQ(Logged(L"Mic error registered"), 1u);
    EXPECT_EQ(Logged(L"Mic error (canc) registered"), 1u);
    EXPECT_EQ(m_controller->GetNotifications()->GetCount(), 1u) << "one notification while the microphone fails";
    EXPECT_FALSE(m_controller->IsVoxActive());
}

// The null microphone records nothing while virtual time stands still, so each check of the tick is a second in
// which voice activation heard nothing.
TEST_F(ControllerRadioTest, VoiceActivationThatHearsNothingForMoreThanFiveSecondsStartsAgainWhileSignedIn) {
    // `checks` is the number of silent seconds and `restarts` how many new starts they must cause.
    // Twelve checks give two, at the sixth and the twelfth, because the count begins again with
    // the new detector.
    struct Case {
        const char* name;
        SessionState state;
        bool gateway;
        int checks;
        int restarts;
    };
    const Case cases[] = {
        {"five silent seconds are allowed", SessionState::SignedIn, false, 5, 0},
        {"the sixth restarts", SessionState::SignedIn, false, 6, 1},
        {"the new detector counts afresh", SessionState::SignedIn, false, 12, 2},
        {"the radio gateway ends its own transmissions", SessionState::SignedIn, true, 6, 0},
        {"signed out nothing is watched", SessionState::SignedOut, false, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_controller->gateway = c.gateway;
        m_controller->SetSessionState(c.state);
        // Opens the gate by hand, so that finding it open after the checks means it was kept open
        // or opened again.
        m_controller->Gate().SetCondition1(true);
        m_controller->Gate().SetCondition3(true);
        m_controller->Gate().SetCondition4(true);
        ASSERT_TRUE(m_controller->IsVoxActive());
        // The start counter and the log run on through all cases, so each case compares with the
        // values it began with.
        const int starts = m_controller->recordingStarts;
        const std::size_t logged = Logged(L"receives nothing, stop vox...");
        for (int i = 0; i < c.checks; ++i) {
            m_controller->CheckVoxWatchdog();
        }
        EXPECT_EQ(m_controller->recordingStarts - starts, c.restarts);
        EXPECT_EQ(Logged(L"receives nothing, stop vox...") - logged, static_cast<std::size_t>(c.restarts));
        EXPECT_TRUE(m_controller->IsVoxActive()) << "the gate is open again";
        // Closes the gate so that the next case opens it anew.
        m_controller->Gate().SetCondition4(false);
    }
}

TEST_F(ControllerRadioTest, NotificationSoundsPlayTheirFileOutsideGatewayModeOnly) {
    EXPECT_FALSE(m_controller->PlayNotificationSound(1)) << "no file for the kind";
    // The same answer, false, covers a kind without a path and a path without a file.
    m_controller->GetSettings()->SetSoundPath(1, (m_root.Path() / "missing.wav").wstring());
    EXPECT_FALSE(m_controller->PlayNotificationSound(1)) << "a file that cannot be opened";
    m_controller->GetSettings()->SetGatewayModeEnabled(true);
    EXPECT_FALSE(m_controller->PlayNotificationSound(1));
}

// Sound files in the compressed codings of WAVE files play as alerts; a damaged one is refused with a line that
// says why.
TEST_F(ControllerRadioTest, CompressedWavFilesPlayAsSoundAlertsAndADamagedOneIsRefused) {
    const std::filesystem::path path = m_root.Path() / "alert.wav";
    m_controller->GetSettings()->SetSoundPath(1, path.wstring());
    for (const WaveCoding coding : {WaveCoding::ImaAdpcm, WaveCoding::MuLaw}) {
        // A sine of amplitude 0.5 has a root mean square of 0.5 / √2, about 0.354 or -9 dB. The
        // limit of -15 dB below leaves room for silence around the tone. Its 4000 samples at 8000
        // Hz last half a second.
        ASSERT_TRUE(WriteCodedWave(path, coding, Sine(440, 0.5, 8000, 4000), 8000));
        // The recording is not cleared between the codings, so the size from before the sound
        // separates the new tone from the earlier one.
        const std::size_t before = Played().size();
        EXPECT_TRUE(m_controller->PlayNotificationSound(1));
        EXPECT_TRUE(RunUntil(
            *m_clock, [before] { return LevelAfter(before) > -15; }, 5000))
            << "a tone of -9 dB plays";
    }
    // The loop ends with the µ-law coding, so that is the file being damaged.
    Bytes damaged = ReadFile(path);
    // The RIFF header takes 12 bytes and the header of the format chunk 8, which puts the low byte
    // of the format tag at offset 20.
    damaged[20] = 0x11;  // says IMA ADPCM of µ-law samples
    WriteFile(path, damaged);
    EXPECT_FALSE(m_controller->PlayNotificationSound(1));
    // The match stops at the colon, so the reason that follows it is left open. The count of 1
    // also shows that the sounds that played wrote no such line.
    EXPECT_EQ(Logged(L"Sound file '" + path.wstring() + L"' not played: "), 1u);
}

// The installed tones are stored relative to the program folder and play wherever the program was started from.
TEST_F(ControllerRadioTest, ASoundFileRelativeToTheProgramFolderPlays) {
    // One build runs this test once at a time, so a fixed name beside the test program is its own.
    const std::wstring name = L"relative-alert-test.wav";
    // The file is written by its full path while the setting gets only the bare name, so finding
    // it is left to the controller.
    const std::filesystem::path path = std::filesystem::path(GetProgramPath()) / name;
    ASSERT_TRUE(WriteCodedWave(path, WaveCoding::MuLaw, Sine(440, 0.5, 8000, 4000), 8000));
    m_controller->GetSettings()->SetSoundPath(1, name);
    const std::size_t before = Played().size();
    EXPECT_TRUE(m_controller->PlayNotificationSound(1));
    EXPECT_TRUE(RunUntil(
        *m_clock, [before] { return LevelAfter(before) > -15; }, 5000));
    // The file lies beside the test program and not in the test's own folder, so it has to be
    // removed by hand.
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace test
