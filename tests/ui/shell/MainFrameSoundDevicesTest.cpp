#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "net/CServers.h"
#include "platform/audio/NullAudio.h"
#include "platform/ui/MessageQueue.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScriptedMixer.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceMessage.h"
#include "tests/ui/shell/MainFrameFixture.h"

namespace test {
namespace {

using plat::AudioFlow;

constexpr const char* kNull = plat::NullAudio::kDeviceName;
constexpr const wchar_t* kSwitched = L"Switch to the new playback device Null device";

// The main window over the null sound devices, whose mixer the test scripts, and a folder of device nodes of its own
// in place of the system's.
class MainFrameSoundDevicesTest : public MainFrameFixture {
protected:
    MainFrameSoundDevicesTest() {
        m_mixer->Add(AudioFlow::Render, kNull);
        std::filesystem::create_directories(Nodes());
    }

    std::unique_ptr<CHeadlessFrame> MakeFrame(const std::string& servers) override {
        auto frame = MainFrameFixture::MakeFrame(servers);
        static_cast<CMainFrame&>(*frame).SetSoundDeviceFolder(Nodes());
        return frame;
    }
    std::filesystem::path Nodes() const { return m_root / "snd"; }
    void Post(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
        ASSERT_TRUE(plat::PostMessage(Window(), message, wParam, lParam));
    }
    std::size_t Switches() const { return m_sink->Count(kSwitched); }

    // The statuses the supernode was sent, in order.
    std::vector<std::string> SentStatuses() const {
        std::vector<std::string> statuses;
        for (const ServiceMessage& message : WithCommand(m_service->Supernode().Received(), "status_update")) {
            statuses.push_back(BodyOf(message)["status"].asString());
        }
        return statuses;
    }
    bool StatusSent(const std::string& status, std::size_t after) {
        return RunUntil(
            *m_clock,
            [&] {
                const auto statuses = SentStatuses();
                return statuses.size() > after && statuses.back() == status;
            },
            60000);
    }
    void UserMutes(bool muted) {
        m_mixer->ChangeMute(AudioFlow::Render, kNull, muted);
        ASSERT_TRUE(Eventually([&] { return m_mixer->EventsTaken(AudioFlow::Render, kNull); }));
    }

    ScopedAudioSystems m_systems{{"null"}};
    ScopedMixer m_mixer;
};

// A card that comes tells of its devices and jacks one by one: the devices are chosen again once the notices stopped;
// notices that are not the watchdog's, and a switch not asked by the tick, do nothing.
TEST_F(MainFrameSoundDevicesTest, NoticesCloseTogetherSwitchTheDevicesOnce) {
    ASSERT_TRUE(Start(StartService()));
    Post(CMainFrame::kAudioDeviceChanged, 1, 2);
    Post(CMainFrame::kAudioDeviceChanged, 0, 0);
    Post(CMainFrame::kSwitchAudioDevice, 1, 1);
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    EXPECT_EQ(Switches(), 0u);

    Post(CMainFrame::kAudioDeviceChanged, 1, 1);
    Post(CMainFrame::kAudioDeviceChanged, 3, 3);
    Post(CMainFrame::kAudioDeviceChanged, 2, 2);
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    EXPECT_EQ(Switches(), 1u);
    EXPECT_EQ(m_sink->Count(L"Switch to the new recording device Null device"), 1u);
    EXPECT_EQ(Frame().GetPlaybackDevice().name, L"talvik-null");
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// The audio endpoint watchdog watches the device folder from the start: a device node made there switches the
// devices.
TEST_F(MainFrameSoundDevicesTest, ADeviceThatAppearsIsSwitchedTo) {
    ASSERT_TRUE(Start(StartService()));
    std::ofstream(Nodes() / "pcmC9D0p").put('\0');
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return Switches() == 1; }, 60000));
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// Alice, available, mutes her speakers: her contacts see her busy, and available again once she unmutes them. Away,
// muting changes nothing.
TEST_F(MainFrameSoundDevicesTest, MutingTheOutputMakesAnAvailableUserBusyUntilItIsUnmuted) {
    SignInAsAlice();
    ASSERT_TRUE(StatusSent("online", 0));

    UserMutes(true);
    ASSERT_TRUE(StatusSent("busy", SentStatuses().size() - 1));
    EXPECT_EQ(Frame().GetStatusCode(), 3);
    UserMutes(false);
    ASSERT_TRUE(StatusSent("online", SentStatuses().size() - 1));
    EXPECT_EQ(Frame().GetStatusCode(), 2);

    OnUi([this] { Frame().SetOwnStatus(4, true); });
    ASSERT_TRUE(StatusSent("away", SentStatuses().size() - 1));
    const std::size_t sent = SentStatuses().size();
    UserMutes(true);
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    const auto statuses = SentStatuses();
    for (std::size_t i = sent; i < statuses.size(); ++i) {
        EXPECT_EQ(statuses[i], "away") << i;
    }
    EXPECT_EQ(Frame().GetStatusCode(), 4);
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

}  // namespace
}  // namespace test
