/*
 * Checks which audio devices the controller picks in Init on the null sound system. A first Init
 * without a stored choice gives the preferred playback and recording devices, and later
 * controllers must reach the same ones from the names put in their settings. Those names go in
 * between MakeController and Init.
 */
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"

namespace test {
namespace {

std::wstring ToUpper(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

class DeviceChoiceTest : public ControllerFixture {
protected:
    // Released here because m_audio, a member of this class, is destroyed before the base fixture;
    // the controller must go while the sound system still exists.
    ~DeviceChoiceTest() override { ReleaseController(); }

    ScopedAudioSystems m_audio{{"null"}};
};

// The null sound system has one device of each kind.
TEST_F(DeviceChoiceTest, TheStoredDeviceWhileTheSystemListsItElseThePreferredOne) {
    MakeController().Init();
    const CAudioDevice preferredPlayback = m_controller->GetPlaybackDevice();
    const CAudioDevice preferredRecording = m_controller->GetRecordingDevice();
    ASSERT_GE(preferredPlayback.id, 0) << "nothing stored: the preferred device";
    ASSERT_GE(preferredRecording.id, 0);
    ReleaseController();

    struct Case {
        const char* name;
        std::wstring playback;
        std::wstring recording;
    };
    for (const Case& c : {Case{"stored in another case", L"", L""}, Case{"unplugged", L"gone", L"gone too"}}) {
        const bool stored = c.playback.empty();
        const std::wstring playbackKey = stored ? preferredPlayback.name : c.playback;
        const std::wstring recordingKey = stored ? preferredRecording.name : c.recording;
        MakeController();
        // The known device's name goes in upper case, so finding it needs a match that ignores
        // case; the unplugged name goes in unchanged and matches no device.
        m_controller->GetSettings()->SetPlaybackDevice(stored ? ToUpper(playbackKey) : playbackKey);
        m_controller->GetSettings()->SetRecordingDevice(stored ? ToUpper(recordingKey) : recordingKey);
        m_controller->Init();
        EXPECT_TRUE(m_controller->GetPlaybackDevice().Equals(preferredPlayback)) << c.name;
        EXPECT_EQ(m_controller->GetPlaybackDevice().id, preferredPlayback.id) << c.name;
        EXPECT_EQ(m_controller->GetRecordingDevice().id, preferredRecording.id) << c.name;
        ReleaseController();
    }
}

}  // namespace
}  // namespace test
