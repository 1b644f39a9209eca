#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "audio/CSoundWD.h"
#include "audio/CVistaMute.h"
#include "audio/CVistaVolume.h"
#include "platform/audio/NullAudio.h"
#include "tests/audio/PostedMessages.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScriptedMixer.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::AudioFlow;

constexpr const char* kNull = plat::NullAudio::kDeviceName;
constexpr plat::UINT kMuteMessage = 0x400 + 18;

CAudioDevice NullDevice() {
    CAudioDevice device;
    device.id = 0;
    device.name = L"talvik-null";
    return device;
}

// The volumes a listener was told, in order; listeners run on the mixer watch's thread.
class HeardVolumes {
public:
    CVistaVolume::Listener Listener() {
        return [this](unsigned volume) {
            std::lock_guard lock(m_mutex);
            m_volumes.push_back(volume);
        };
    }
    // Waits in real time until `count` volumes were heard; all heard so far.
    std::vector<unsigned> Await(std::size_t count) {
        test::Eventually([&] { return Heard().size() >= count; });
        return Heard();
    }
    std::vector<unsigned> Heard() {
        std::lock_guard lock(m_mutex);
        return m_volumes;
    }

private:
    std::mutex m_mutex;
    std::vector<unsigned> m_volumes;
};

// The null playback device with a scripted mixer: volume range 0..65535 at 0, unmuted.
class MuteWatcherTest : public ::testing::Test {
protected:
    MuteWatcherTest() { m_mixer->Add(AudioFlow::Render, kNull); }

    // Another program changes the mixer. Each change is taken by the watch before the next is made, so that no two
    // events are taken as one.
    void UserChangesVolume(long volume) {
        m_mixer->ChangeVolume(AudioFlow::Render, kNull, volume);
        AwaitEventsTaken();
    }
    void UserMutes(bool muted) {
        m_mixer->ChangeMute(AudioFlow::Render, kNull, muted);
        AwaitEventsTaken();
    }
    // Every event so far has reached the watch; what it does with them comes in order before any later event's.
    void AwaitEventsTaken() {
        ASSERT_TRUE(test::Eventually([&] { return m_mixer->EventsTaken(AudioFlow::Render, kNull); }));
        ++m_eventsTaken;
    }

    std::size_t m_eventsTaken = 0;

    test::ScopedAudioSystems m_systems{{"null"}};
    test::ScopedMixer m_mixer;
};

TEST_F(MuteWatcherTest, ListenersHearEveryOutsideChangeRoundedUpInIdOrder) {
    CVistaVolume volume(kNull);
    ASSERT_TRUE(volume.HasEndpointVolume());
    HeardVolumes first;
    HeardVolumes last;
    volume.AddListener(first.Listener());
    const unsigned removed = volume.AddListener([](unsigned) { ADD_FAILURE() << "a removed listener is called"; });
    // The last listener runs after the first: what it hears, the first has heard already.
    volume.AddListener([&, listener = last.Listener()](unsigned heard) {
        EXPECT_EQ(first.Heard().back(), heard);
        listener(heard);
    });
    volume.RemoveListener(removed);

    UserChangesVolume(1);
    EXPECT_EQ(last.Await(1), std::vector<unsigned>{1}) << "1 of 65535 rounds up to 1 %";
    UserChangesVolume(32767);
    EXPECT_EQ(last.Await(2), (std::vector<unsigned>{1, 50}));
    EXPECT_EQ(first.Heard(), (std::vector<unsigned>{1, 50}));
    EXPECT_EQ(volume.LastVolume(), 50u);
}

// Our own mute makes an event like any other change; the listeners hear only the outside changes after it.
TEST_F(MuteWatcherTest, OurOwnMuteMakesNoNotificationButTheNextOutsideChangeDoes) {
    CVistaVolume volume(kNull);
    HeardVolumes heard;
    volume.AddListener(heard.Listener());
    ASSERT_TRUE(volume.SetMute(true));
    EXPECT_TRUE(m_mixer->Elements(AudioFlow::Render, kNull).muted);
    AwaitEventsTaken();
    UserChangesVolume(65535);
    EXPECT_EQ(heard.Await(1), std::vector<unsigned>{100});
    UserChangesVolume(32767);
    EXPECT_EQ(heard.Await(2), (std::vector<unsigned>{100, 50})) << "the event of our own mute was dropped, and only it";
}

TEST_F(MuteWatcherTest, TheMuteWatcherMutesItsDeviceAndTellsOfChanges) {
    std::atomic<int> changes{0};
    NMute::CVistaMute mute([&] { ++changes; });
    ASSERT_TRUE(mute.Open(NullDevice()));
    ASSERT_TRUE(mute.SetMute(true));
    EXPECT_TRUE(mute.IsMuted());
    AwaitEventsTaken();
    UserMutes(false);
    ASSERT_TRUE(test::Eventually([&] { return changes >= 1; }));
    EXPECT_FALSE(mute.IsMuted());
}

TEST_F(MuteWatcherTest, SettingTheMuteItAlreadyHasLeavesTheNextOutsideChangeHeard) {
    CVistaVolume volume(kNull);
    HeardVolumes heard;
    volume.AddListener(heard.Listener());
    ASSERT_TRUE(volume.SetMute(false));
    UserChangesVolume(65535);
    EXPECT_EQ(heard.Await(1), std::vector<unsigned>{100});
}

TEST_F(MuteWatcherTest, ADeviceThatIsNotListedOrHasNoMixerIsNotWatched) {
    NMute::CVistaMute mute(nullptr);
    CAudioDevice other = NullDevice();
    other.name = L"TALVIK-NULL";
    EXPECT_FALSE(mute.Open(other));
    EXPECT_FALSE(mute.SetMute(true));
    EXPECT_FALSE(mute.IsMuted());

    test::ScriptedMixerElements bare;
    bare.hasVolume = false;
    bare.hasSwitch = false;
    m_mixer->Add(AudioFlow::Render, kNull, bare);
    ASSERT_TRUE(mute.Open(NullDevice())) << "the device is there";
    EXPECT_FALSE(mute.SetMute(true)) << "but it cannot be muted";
    EXPECT_TRUE(mute.Close());
}

class SoundWatchdogTest : public MuteWatcherTest {
protected:
    SoundWatchdogTest() { m_watchdog.SetDevice(NullDevice()); }

    // The watchdog reads the mute once for each change it is told of, under the lock that setting the window takes:
    // once it has read the mute for every event taken, a window set afterwards finds every change remembered.
    void AwaitHandled() {
        ASSERT_TRUE(test::Eventually([&] { return m_mixer->MuteReads(AudioFlow::Render, kNull) >= m_eventsTaken; }));
    }

    test::PostedMessages m_window{kMuteMessage};
    CSoundWD m_watchdog;
};

TEST_F(SoundWatchdogTest, MutingAndUnmutingPostOnceEachAndAVolumeChangeNothing) {
    m_watchdog.SetNotifyWindow(m_window.Window(), kMuteMessage);
    UserChangesVolume(20000);
    AwaitHandled();
    UserMutes(true);
    EXPECT_EQ(m_window.Take(1), (test::Posts{{0, 1}}));
    UserChangesVolume(30000);
    AwaitHandled();
    UserMutes(false);
    EXPECT_EQ(m_window.Take(1), (test::Posts{{0, 0}}));
}

TEST_F(SoundWatchdogTest, WithoutAWindowAChangeIsRememberedSoThatOnlyADifferentStatePostsLater) {
    UserMutes(true);
    AwaitHandled();
    m_watchdog.SetNotifyWindow(m_window.Window(), kMuteMessage);
    UserChangesVolume(1000);
    AwaitHandled();
    UserMutes(false);
    EXPECT_EQ(m_window.Take(1), (test::Posts{{0, 0}})) << "still muted after the sign-in: nothing until unmuted";

    m_watchdog.SetNotifyWindow(nullptr, 0);
    UserMutes(true);
    UserMutes(false);
    AwaitHandled();
    m_watchdog.SetNotifyWindow(m_window.Window(), kMuteMessage);
    UserMutes(true);
    EXPECT_EQ(m_window.Take(1), (test::Posts{{0, 1}}));
}

TEST_F(SoundWatchdogTest, ANewDeviceIsWatchedInPlaceOfTheOldOne) {
    m_watchdog.SetNotifyWindow(m_window.Window(), kMuteMessage);
    m_watchdog.SetDevice({});
    m_watchdog.SetDevice(NullDevice());
    UserMutes(true);
    EXPECT_EQ(m_window.Take(1), (test::Posts{{0, 1}}));
}

}  // namespace
