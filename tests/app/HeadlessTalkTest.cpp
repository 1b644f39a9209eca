#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageManager.h"
#include "platform/audio/NullAudio.h"
#include "tests/app/ControllerFixture.h"
#include "tests/app/HeadlessFrameFixture.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/support/TestAdapter.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// Both manage the network, so that each talks to the other without a live message of the other's first making them
// present.
constexpr const char* kListEachOther =
    R"([{"name": "alice", "password": "a", "contacts": ["bob"], "manager": true},
        {"name": "bob", "password": "b", "contacts": ["alice"], "manager": true}])";
constexpr const char* kGatewayListsBob =
    R"([{"name": "alice", "password": "a", "contacts": ["bob"], "manager": true, "gateway": true},
        {"name": "bob", "password": "b", "contacts": ["alice"], "manager": true}])";
constexpr std::uint64_t kLimitMs = 120000;
const std::string kRadioPort = "/dev/ttyUSB0";
const std::string kPedalPath = "/dev/hidraw3";
constexpr std::uint32_t kPedalVendor = 0x05F3;
constexpr std::uint32_t kPedalProduct = 0x00FF;

// The gateway's radio on one serial port: RTS keys it, its carrier detect tells that it receives.
void UseSerialRadio(CUserSettingsWin32& settings) {
    CRadioPortSettings tx;
    tx.keying = kRadioKeyingCom;
    tx.comDevice = std::wstring(kRadioPort.begin(), kRadioPort.end());
    tx.comSignal = kSerialLineRts;
    CRadioPortSettings rx = tx;
    rx.comSignal = kSerialLineCd;
    settings.SetRadioSettings(tx, rx);
}

plat::HidrawDevice Pedal() {
    plat::HidrawDevice device;
    device.path = kPedalPath;
    device.vendorId = kPedalVendor;
    device.productId = kPedalProduct;
    device.product = "Footpedal";
    device.reportDescriptor = ScriptedHidraw::PedalDescriptor();
    return device;
}

// Loud audio for voice activation: a square wave of `bytes` 16-bit samples' bytes.
std::vector<std::uint8_t> LoudAudio(std::size_t bytes) {
    std::vector<std::uint8_t> audio(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const std::int16_t sample = (i / 2) % 16 < 8 ? 12000 : -12000;
        std::memcpy(audio.data() + i, &sample, sizeof(sample));
    }
    return audio;
}

// The loudest sample any null playback played.
int LoudestPlayed() {
    int loudest = 0;
    for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
        for (std::size_t i = 0; i + 1 < playback.played.size(); i += 2) {
            std::int16_t sample = 0;
            std::memcpy(&sample, playback.played.data() + i, sizeof(sample));
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
    }
    return loudest;
}

// Alice's client without windows and bob's controller, both signed in at the local service, on the null sound
// devices: alice's talk path is the one a program without a display has.
class HeadlessTalkTest : public HeadlessFrameFixture {
protected:
    HeadlessTalkTest() { m_net.SetInterfaces({TestAdapter("127.0.0.1")}); }
    ~HeadlessTalkTest() override {
        if (m_bob) {
            EXPECT_TRUE(RunUntil(
                *m_clock,
                [this] {
                    if (m_frame.load() != nullptr) {
                        RequestExit();
                    }
                    return m_ended->load();
                },
                kLimitMs));
            // Bob's teardown waits for his threads, which wait on the clock.
            auto teardown = CallOnLayerThread([this] {
                m_bob->StopNetworkAndExecutors();
                m_bob.reset();
                return true;
            });
            EXPECT_TRUE(RunUntilReturned(*m_clock, teardown));
        }
    }

    // Alice's stored settings before her client starts: no sound files, and what the test adds.
    std::string Prepare(const std::function<void(CUserSettingsWin32&)>& configure,
                        const std::string& accounts = kListEachOther) {
        const std::string servers = StartService({}, accounts);
        StoreAccount(servers, L"alice", "a");
        const auto settings = StoredSettings(servers);
        for (int kind = 0; kind < 10; ++kind) {
            settings->SetSoundPath(kind, L"");
        }
        settings->SetDenoise(false);
        settings->SetVoxContact(BUDDY_::CItem::MakeBuddyKey(L"bob") + ";");
        configure(*settings);
        EXPECT_TRUE(settings->Save(L""));
        return servers;
    }
    // Both signed in, and alice sees bob online with a place to reach him.
    bool SignInBoth(const std::string& servers) {
        if (!Start(servers)) {
            return false;
        }
        m_bob = std::make_unique<TestController>(servers);
        m_bob->InitSettingsAndLanguage();
        for (int kind = 0; kind < 10; ++kind) {
            m_bob->GetSettings()->SetSoundPath(kind, L"");
        }
        m_bob->GetSettings()->SetVoxEnabled(false);
        m_bob->Init();
        m_bob->SetStatus({L"", 2}, false, false);
        const bool bobStarted = m_bob->SignIn(L"bob", PasswordText("b"), false);
        const bool aliceIn = SignInByItself();
        const bool seen = TickUntilArrived([this] {
            const auto bob = Alice().GetBuddyList()->FindBuddy(L"bob");
            return m_bob->GetSessionState() == SessionState::SignedIn && bob && bob->GetStatusCode() == 2 &&
                   !bob->GetLocations().empty();
        });
        const auto bob = m_frame.load() ? Alice().GetBuddyList()->FindBuddy(L"bob") : nullptr;
        EXPECT_TRUE(bobStarted && aliceIn && seen)
            << bobStarted << aliceIn << seen << " bob " << static_cast<int>(m_bob->GetSessionState()) << " seen "
            << (bob ? bob->GetStatusCode() : -1) << " locations " << (bob ? bob->GetLocations().size() : 0);
        return bobStarted && aliceIn && seen;
    }
    // A second at a time for both, each followed by a real-time wait for what is on its way through the loopback,
    // which the clock cannot see; alice's frame ticks by itself.
    bool TickUntilArrived(const std::function<bool()>& done) {
        for (int tick = 0; tick < 30; ++tick) {
            if (!RunFor(*m_clock, 1000)) {
                return false;
            }
            m_bob->DispatcherSelfCheck();
            if (Eventually(done, 1000)) {
                return true;
            }
        }
        return false;
    }
    CHeadlessFrame& Alice() { return *m_frame.load(); }
    bool Talking() { return Alice().GetPendingTalkRequestCount() > 0; }

    ScopedAudioSystems m_audio{{"null"}};
    // What the program has in place of the hardware, and no display: the frame needs none.
    ScopedEnvironment m_noDisplay{"DISPLAY", nullptr};
    ScopedSerial m_ports;
    ScopedHidraw m_hidraw;
    std::unique_ptr<TestController> m_bob;
};

TEST_F(HeadlessTalkTest, VoiceOnTheMicrophoneTalksToTheStoredRecipientsUntilTheHangTimeAfterIt) {
    const std::string servers = Prepare([](CUserSettingsWin32& settings) { settings.SetVoxEnabled(true); });
    ASSERT_TRUE(SignInBoth(servers));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Alice().IsVoxActive() && Alice().HasVox(); }, kLimitMs))
        << "voice activation listens once signed in";
    ASSERT_TRUE(RunFor(*m_clock, 2000));
    EXPECT_FALSE(Talking()) << "silence does not talk";

    plat::NullAudio::Instance().QueueInput(LoudAudio(32000));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Talking(); }, 10000));
    const std::uint64_t started = GetTickCount64Ms();
    EXPECT_EQ(m_sink->Count(L"TransmissionSwitch: start"), 1u);
    bool played = false;
    ASSERT_TRUE(RunUntil(
        *m_clock,
        [&] {
            played = played || m_bob->GetMessageManager()->HasPlaying();
            return !Talking();
        },
        30000))
        << "the silence after the voice ends the transmission";
    const std::uint64_t ended = GetTickCount64Ms();
    EXPECT_EQ(m_sink->Count(L"TransmissionSwitch: stop"), 1u);
    // Half a second to a second of voice at the codec's rate, then the release's hang of more than a second.
    EXPECT_GE(ended - started, 1500u);
    EXPECT_LE(ended - started, 10000u);
    EXPECT_TRUE(played || RunUntil(
                              *m_clock, [this] { return m_bob->GetMessageManager()->HasPlaying(); }, 5000))
        << "bob plays alice's message";
    // Silence decodes to near nothing; the voice, whatever the jitter of the loopback cut of its start, to far more.
    EXPECT_TRUE(RunUntil(
        *m_clock, [] { return LoudestPlayed() > 500; }, 10000))
        << "what bob plays is the voice: " << LoudestPlayed();
}

TEST_F(HeadlessTalkTest, TheRadiosReceiveLineTalksForTheGatewayAndAReceivedMessageKeysItsTransmitter) {
    auto& ports = m_ports;
    ports->Add(kRadioPort);
    const std::string servers = Prepare(UseSerialRadio, kGatewayListsBob);
    ASSERT_TRUE(SignInBoth(servers));
    ASSERT_TRUE(Alice().IsGatewayMode());
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return ports->Opens(kRadioPort) >= 1; }, kLimitMs))
        << "the sign-in made the radio's interface";
    EXPECT_EQ(ports->Lines(kRadioPort) & TIOCM_RTS, 0) << "not keyed while nothing plays";

    ports->SetLines(kRadioPort, TIOCM_CD, true);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Talking(); }, 10000))
        << "the radio receives: the gateway talks";
    EXPECT_EQ(Alice().GetGatewayStatistics().transmissions, 1);
    EXPECT_TRUE(Alice().GetGatewayStatistics().transmitting);
    ports->SetLines(kRadioPort, TIOCM_CD, false);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return !Talking(); }, 10000));
    EXPECT_FALSE(Alice().GetGatewayStatistics().transmitting);

    const auto alice = m_bob->GetBuddyList()->FindBuddy(L"alice");
    ASSERT_TRUE(alice);
    std::wstring error;
    auto talk = CallOnLayerThread(
        [&] { return m_bob->MessageOutBegin({alice}, nullptr, alice, nullptr, "", error) != nullptr; });
    ASSERT_TRUE(RunUntilReturned(*m_clock, talk));
    ASSERT_TRUE(talk.get()) << WideToUtf8(error);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return (ports->Lines(kRadioPort) & TIOCM_RTS) != 0; }, 20000))
        << "bob's message plays: the radio transmits it";
    EXPECT_EQ(Alice().GetGatewayStatistics().receptions, 1);
    auto release = CallOnLayerThread([this] {
        m_bob->StopTransmit();
        return true;
    });
    ASSERT_TRUE(RunUntilReturned(*m_clock, release));
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return (ports->Lines(kRadioPort) & TIOCM_RTS) == 0; }, 30000))
        << "released when the message has played";
}

class HeadlessPedalTest : public HeadlessTalkTest {
protected:
    // Alice's speak key is a pedal.
    void SetUp() override {
        m_hidraw->Add(Pedal());
        const std::string servers = Prepare([](CUserSettingsWin32& settings) {
            settings.SetHotKeySpeak(
                std::make_shared<CHotKeyDataHID>(kPedalVendor, kPedalProduct, 0, CHotKeyDataHID::Report{0, 4, 0, 0}));
        });
        ASSERT_TRUE(SignInBoth(servers));
    }
    bool Press() {
        const std::uint8_t pressed[] = {4, 0, 0};
        return m_hidraw->Send(kPedalPath, pressed) == 1u;
    }
};

TEST_F(HeadlessPedalTest, APedalPressTalksWithoutADisplayAndTheNextPressEnds) {
    ASSERT_TRUE(Press()) << "the frame reads the pedal";
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Talking(); }, 10000));
    const auto recipient = Alice().GetBuddyList()->FindBuddy(L"bob");
    EXPECT_TRUE(Alice().GetMessageManager()->FindMessageOut(recipient, std::string())) << "to the stored recipient";
    ASSERT_TRUE(Press());
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return !Talking(); }, 10000));
}

// A message cut for another speaker leaves nobody to talk to: the pedal's press is released, the microphone stops,
// and the next press talks again.
TEST_F(HeadlessPedalTest, AMessageCutForAnotherSpeakerReleasesThePress) {
    ASSERT_TRUE(Press());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Talking(); }, 10000));
    const auto recipient = Alice().GetBuddyList()->FindBuddy(L"bob");
    const auto message = Alice().GetMessageManager()->FindMessageOut(recipient, std::string());
    ASSERT_TRUE(message);
    Alice().OnMessageOutInterrupted(message, L"carol");
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return !Talking() && !Alice().GetCaptureChain(); }, 10000));
    ASSERT_TRUE(Press());
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return Talking(); }, 10000))
        << "a new press";
}

}  // namespace
}  // namespace test
