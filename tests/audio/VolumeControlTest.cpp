/*
 * Tests the volume control wrapper over the null audio device in two settings. With a scripted
 * mixer, a test installs elements, builds a wrapper on the device and compares percentages and
 * boost steps with the element's raw values. Without a mixer the wrapper's volume is a software
 * gain, so those tests play or record a block through the wave functions, driven by a virtual
 * clock, and compare the samples. The wrapper's second argument is true for recording and false
 * for playback.
 */
#include "audio/CVolumeControlWrapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/NullAudio.h"
#include "platform/audio/SoftwareGain.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/audio/WaveIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScriptedMixer.h"
#include "tests/support/VirtualTime.h"

namespace {

using AUDIOEX::CVolumeControlWrapper;
using plat::AudioFlow;

constexpr const char* kNull = plat::NullAudio::kDeviceName;

// The name has to match the null device exactly; a later test shows that the same id with the name
// in capitals attaches to nothing.
CAudioDevice NullDevice() {
    CAudioDevice device;
    device.id = 0;
    device.name = L"talvik-null";
    return device;
}

test::ScriptedMixerElements VolumeElement(long minimum, long maximum, long volume) {
    test::ScriptedMixerElements elements;
    elements.minimum = minimum;
    elements.maximum = maximum;
    elements.volume = volume;
    return elements;
}

test::ScriptedMixerElements BoostElement(const plat::MixerBoost& boost, double value) {
    test::ScriptedMixerElements elements;
    elements.hasBoost = true;
    elements.boost = boost;
    elements.boostValue = value;
    return elements;
}

// The null devices alone, with scripted mixers on them.
class VolumeControlTest : public ::testing::Test {
protected:
    test::ScopedAudioSystems m_systems{{"null"}};
    test::ScopedMixer m_mixer;
};

struct VolumeCase {
    const char* name;
    long minimum;
    long maximum;
    long value;
    // The percentage expected when reading, but the one to set when writing; the value is then
    // just the starting volume.
    int percent;
};

TEST_F(VolumeControlTest, TheVolumeReadsInPercentOfTheElementsRangeRounded) {
    // The percentage is the value's distance from the minimum over the whole range: 32767 of 65535
    // is 49.999 and rounds to 50. A range of one value would divide by zero and reads as 0.
    const VolumeCase cases[] = {
        {"the middle of a 16-bit range rounds up", 0, 65535, 32767, 50},
        {"the top", 0, 65535, 65535, 100},
        {"the bottom", 0, 65535, 0, 0},
        {"a range below zero", -6400, 0, -3200, 50},
        {"a range of one value", 7, 7, 7, 0},
    };
    for (const VolumeCase& c : cases) {
        // Each case relies on this replacing the elements that the previous case put on the same
        // device, and the wrapper is built afterwards.
        m_mixer->Add(AudioFlow::Render, kNull, VolumeElement(c.minimum, c.maximum, c.value));
        CVolumeControlWrapper wrapper(NullDevice(), false);
        ASSERT_TRUE(wrapper.HasVolume()) << c.name;
        EXPECT_EQ(wrapper.GetVolume(), c.percent) << c.name;
    }
}

TEST_F(VolumeControlTest, SettingAPercentWritesItsShareOfTheRangeHeldTo100) {
    const VolumeCase cases[] = {
        {"50 % rounds to the nearest value", 0, 65535, 0, 50},
        {"beyond 100 % is the top", 0, 65535, 0, 150},
        {"below 0 % is the bottom", -6400, 0, 0, -20},
    };
    // One result per case above, in the same order. Half of 65535 is 32767.5 and rounds up to
    // 32768; 150 is held to 100, and -20 to 0, which is the minimum of -6400.
    const long written[] = {32768, 65535, -6400};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const VolumeCase& c = cases[i];
        m_mixer->Add(AudioFlow::Render, kNull, VolumeElement(c.minimum, c.maximum, c.value));
        CVolumeControlWrapper wrapper(NullDevice(), false);
        wrapper.SetVolume(c.percent);
        EXPECT_EQ(m_mixer->Elements(AudioFlow::Render, kNull).volume, written[i]) << c.name;
    }
}

TEST_F(VolumeControlTest, ABoostLevelCountsItsStepsFromItsDecibelRange) {
    m_mixer->Add(AudioFlow::Capture, kNull,
                 BoostElement({.isSwitch = false, .minimumDb = 0, .maximumDb = 30, .steppingDb = 10}, 20));
    CVolumeControlWrapper wrapper(NullDevice(), true);
    ASSERT_TRUE(wrapper.HasBoost());
    EXPECT_FALSE(wrapper.IsBoostOnOff());
    EXPECT_EQ(wrapper.GetBoostSteps(), 3);
    EXPECT_EQ(wrapper.GetBoost(), 2);
    EXPECT_TRUE(wrapper.SetBoost(1));
    EXPECT_DOUBLE_EQ(m_mixer->Elements(AudioFlow::Capture, kNull).boostValue, 10.0);
    EXPECT_EQ(wrapper.GetBoost(), 1);
}

TEST_F(VolumeControlTest, ABoostThatOnlySwitchesHasNoSteps) {
    m_mixer->Add(AudioFlow::Capture, kNull, BoostElement({.isSwitch = true}, 0));
    CVolumeControlWrapper wrapper(NullDevice(), true);
    ASSERT_TRUE(wrapper.HasBoost());
    EXPECT_TRUE(wrapper.IsBoostOnOff());
    EXPECT_EQ(wrapper.GetBoostSteps(), 0);
    EXPECT_EQ(wrapper.GetBoost(), 0);
    // A value other than zero just turns the switch on, so setting 3 reads back as 1.
    EXPECT_TRUE(wrapper.SetBoost(3));
    EXPECT_EQ(wrapper.GetBoost(), 1);
    EXPECT_TRUE(wrapper.SetBoost(0));
    EXPECT_EQ(wrapper.GetBoost(), 0);
}

TEST_F(VolumeControlTest, APlaybackDeviceHasNoBoostAndARecordOfNoDeviceAttachesNothing) {
    // The playback element does offer a boost, so the wrapper itself must be ignoring it for
    // playback.
    m_mixer->Add(AudioFlow::Render, kNull, BoostElement({.isSwitch = true}, 0));
    CVolumeControlWrapper output(NullDevice(), false);
    EXPECT_FALSE(output.HasBoost());

    // The id stays 0, which is a valid device, so the failed match is down to the name.
    CAudioDevice gone = NullDevice();
    gone.name = L"TALVIK-NULL";
    CVolumeControlWrapper none;
    CVolumeControlWrapper unlisted(gone, false);
    CVolumeControlWrapper systemDefault(CAudioDevice{}, true);
    for (CVolumeControlWrapper* wrapper : {&none, &unlisted, &systemDefault}) {
        EXPECT_FALSE(wrapper->HasVolume());
        // -1 means there is no volume control, as distinct from a volume of 0.
        EXPECT_EQ(wrapper->GetVolume(), -1);
        EXPECT_FALSE(wrapper->HasBoost());
        EXPECT_FALSE(wrapper->SetBoost(1));
    }
}

// Without a sound card the null device has no mixer: its volume is the gain the wave layer applies to it.
class SoftwareVolumeTest : public ::testing::Test {
protected:
    // The software gain is set per device name through a free function, outside the fixture's
    // members. Restoring full volume in both directions keeps one test's gain from reaching the
    // next.
    ~SoftwareVolumeTest() override {
        plat::SetSoftwareVolume(AudioFlow::Render, kNull, plat::kFullSoftwareVolume);
        plat::SetSoftwareVolume(AudioFlow::Capture, kNull, plat::kFullSoftwareVolume);
    }

    test::ScopedAudioSystems m_systems{{"null"}};
    plat::ScopedVirtualClock m_clock;
    const plat::WAVEFORMATEX m_format = plat::MakePcmFormat(16, 1, 8000);
};

// 16-bit mono samples of the values given.
std::vector<plat::BYTE> Samples(const std::vector<std::int16_t>& values) {
    std::vector<plat::BYTE> bytes;
    for (const std::int16_t value : values) {
        bytes.push_back(static_cast<plat::BYTE>(value & 0xFF));
        bytes.push_back(static_cast<plat::BYTE>((value >> 8) & 0xFF));
    }
    return bytes;
}

TEST_F(SoftwareVolumeTest, HalfTheVolumeHalvesWhatTheNullDevicePlays) {
    CVolumeControlWrapper wrapper(NullDevice(), false);
    ASSERT_TRUE(wrapper.HasVolume());
    EXPECT_EQ(wrapper.GetVolume(), 100);
    wrapper.SetVolume(50);
    EXPECT_EQ(wrapper.GetVolume(), 50);

    plat::HWAVEOUT handle = nullptr;
    ASSERT_EQ(plat::waveOutOpen(&handle, 0, &m_format, 0, 0, plat::CALLBACK_NULL), plat::MMSYSERR_NOERROR);
    std::vector<plat::BYTE> block = Samples({1000, -1000, 32767, 0});
    // Kept to show later that the gain is applied to a copy and not to the caller's memory.
    const std::vector<plat::BYTE> original = block;
    plat::WAVEHDR header;
    header.lpData = block.data();
    header.dwBufferLength = static_cast<plat::DWORD>(block.size());
    // The wave functions accept a block only after its header is prepared. Header and block must
    // both stay in place until the done flag is set.
    ASSERT_EQ(plat::waveOutPrepareHeader(handle, &header, sizeof header), plat::MMSYSERR_NOERROR);
    ASSERT_EQ(plat::waveOutWrite(handle, &header, sizeof header), plat::MMSYSERR_NOERROR);
    // Playback advances with the virtual clock, so the test moves the clock on until the block is
    // done. Closing the device comes after that, as waveOutClose() refuses while blocks are still
    // queued.
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return (header.dwFlags & plat::WHDR_DONE) != 0; }, 1000));
    EXPECT_EQ(plat::waveOutClose(handle), plat::MMSYSERR_NOERROR);

    // Half of 32767 is 16383.5, so the expected 16384 also checks that the gain rounds instead of
    // cutting off.
    EXPECT_EQ(plat::NullAudio::Instance().Playbacks().at(0).played, Samples({500, -500, 16384, 0}));
    EXPECT_EQ(block, original) << "the caller's block is not changed";
}

TEST_F(SoftwareVolumeTest, TheRecordingVolumeScalesWhatTheNullDeviceRecords) {
    CVolumeControlWrapper wrapper(NullDevice(), true);
    wrapper.SetVolume(25);
    // The input is queued before recording starts, so it is there for the first block.
    plat::NullAudio::Instance().QueueInput(Samples({4000, -4000}));

    plat::HWAVEIN handle = nullptr;
    ASSERT_EQ(plat::waveInOpen(&handle, 0, &m_format, 0, 0, plat::CALLBACK_NULL), plat::MMSYSERR_NOERROR);
    // Four bytes hold exactly the two queued samples, so the block fills up without any silence.
    std::vector<plat::BYTE> block(4);
    plat::WAVEHDR header;
    header.lpData = block.data();
    header.dwBufferLength = static_cast<plat::DWORD>(block.size());
    ASSERT_EQ(plat::waveInPrepareHeader(handle, &header, sizeof header), plat::MMSYSERR_NOERROR);
    // The buffer is handed over before waveInStart(), so the first samples have somewhere to go.
    ASSERT_EQ(plat::waveInAddBuffer(handle, &header, sizeof header), plat::MMSYSERR_NOERROR);
    ASSERT_EQ(plat::waveInStart(handle), plat::MMSYSERR_NOERROR);
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return (header.dwFlags & plat::WHDR_DONE) != 0; }, 1000));
    // The reset ends recording and returns any buffer still queued; waveInClose() fails while one
    // is outstanding.
    EXPECT_EQ(plat::waveInReset(handle), plat::MMSYSERR_NOERROR);
    EXPECT_EQ(plat::waveInClose(handle), plat::MMSYSERR_NOERROR);

    // A quarter of 4000 is 1000, with the sign kept.
    EXPECT_EQ(block, Samples({1000, -1000}));
}

}  // namespace
