#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "history/CHistoryItemStorage.h"
#include "history/CHistoryManager.h"
#include "tests/support/ScriptedFtdi.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceMessage.h"
#include "tests/ui/shell/MainFrameFixture.h"

namespace test {
namespace {

// What a change of the settings does to the running program once the main window is told of it (the options
// window's Apply, the contact list's policy): the window-less parts that follow the settings.
class MainFrameSettingsTest : public MainFrameFixture {
protected:
    ~MainFrameSettingsTest() override {
        SetBusinessEdition(false);
        SetGatewayDevicePresent(false);
    }

    // Tells the window of new settings and lets it apply them.
    void ApplySettings() {
        Frame().OnSettingsChanged();
        ASSERT_TRUE(RunFor(*m_clock, 500));
    }
    // The supernode requests that tell it only the session's time-outs: no sign-in's, which announce locations.
    std::vector<Json::Value> TimeOutUpdates() const {
        std::vector<Json::Value> updates;
        for (const ServiceMessage& message : WithCommand(m_service->Supernode().Received(), "subscribe")) {
            const Json::Value body = BodyOf(message);
            if (body.isMember("udp_timeout") && !body.isMember("location")) {
                updates.push_back(body);
            }
        }
        return updates;
    }
};

TEST_F(MainFrameSettingsTest, TheRankOverrideAndTheVoiceActivationFollowTheSettings) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    // The gate's other conditions hold: signed in, a working microphone and the voice-activation switch.
    OnUi([this] { Frame().SetVoxSwitch(true, false); });
    struct Case {
        bool forceHq;
        bool vox;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "ForceHQVR " << c.forceHq << ", VoxEnabled " << c.vox);
        const auto settings = Frame().GetSettings();
        settings->SetForceHQVR(c.forceHq);
        settings->SetVoxEnabled(c.vox);
        // The rank the connection's quality gave, which the override replaces.
        Frame().SetConnectionRank(20);
        ASSERT_NO_FATAL_FAILURE(ApplySettings());
        EXPECT_EQ(Frame().GetConnectionRank(), c.forceHq ? 100 : 20);
        EXPECT_EQ(Frame().IsVoxActive(), c.vox);
    }
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// New keep-alive periods reach the link at once; while signed in the supernode is told the session's time-outs that
// follow from them (the periods with their extra times, in seconds), signed out nothing is sent.
TEST_F(MainFrameSettingsTest, NewKeepAlivesReachTheLinkAndOnlyASignedInSessionTellsTheSupernodeItsTimeOuts) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    struct Case {
        bool signedIn;
        unsigned keepAlive;
        unsigned udpKeepAlive;
        const wchar_t* logged;
    };
    for (const Case c : {Case{true, 40000, 20000, L"Dispatcher: reset KA periods to 40s / 20s"},
                         Case{false, 50000, 10000, L"Dispatcher: reset KA periods to 50s / 10s"}}) {
        SCOPED_TRACE(c.signedIn ? "signed in" : "signed out");
        if (!c.signedIn) {
            ASSERT_TRUE(Frame().SignOut());
            ASSERT_TRUE(RunUntil(
                *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
        }
        const std::size_t updates = TimeOutUpdates().size();
        Json::Value policy(Json::objectValue);
        policy["KeepAlive"] = c.keepAlive;
        policy["UdpKeepAlive"] = c.udpKeepAlive;
        Frame().GetSettings()->Load(L"", policy);
        ASSERT_NO_FATAL_FAILURE(ApplySettings());
        EXPECT_EQ(m_sink->Count(c.logged), 1u);
        if (c.signedIn) {
            ASSERT_TRUE(RunUntil(
                *m_clock, [&] { return TimeOutUpdates().size() > updates; }, 10000));
            const Json::Value update = TimeOutUpdates().back();
            EXPECT_EQ(update["timeout"].asUInt(), (c.keepAlive + 30000) / 1000);
            EXPECT_EQ(update["udp_timeout"].asUInt(), (c.udpKeepAlive + 30000) / 1000);
        } else {
            ASSERT_TRUE(RunFor(*m_clock, 2000));
            EXPECT_EQ(TimeOutUpdates().size(), updates);
        }
    }
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// The history's store follows "EnableHistory" only from a logon on: a change of it signs the user in again, so that
// the new history manager's store follows it; settings that leave it as it is keep the session.
TEST_F(MainFrameSettingsTest, TurningTheHistoryOffSignsInAgainWithAStoreThatKeepsNothing) {
    constexpr const wchar_t* kLoaded = L"Local storage loaded in";
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    ASSERT_NO_FATAL_FAILURE(ApplySettings());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_sink->Count(kLoaded) == 1; }, 10000));
    ASSERT_TRUE(RunFor(*m_clock, 5000));
    EXPECT_EQ(m_sink->Count(L"SignIn ok"), 1u) << "the history as it is keeps the session";
    {
        // Held no longer than needed: the store keeps its database to itself until the manager goes.
        const auto history = Frame().GetHistoryManager();
        ASSERT_TRUE(history);
        EXPECT_FALSE(history->GetStorage()->IsHistoryDisabled());
    }

    Frame().GetSettings()->SetEnableHistory(false);
    ASSERT_NO_FATAL_FAILURE(ApplySettings());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_sink->Count(kLoaded) == 2 && Frame().GetSessionState() == SessionState::SignedIn; },
        60000));
    EXPECT_EQ(m_sink->Count(L"SignIn ok"), 2u);
    {
        const auto history = Frame().GetHistoryManager();
        ASSERT_TRUE(history);
        EXPECT_TRUE(history->GetStorage()->IsHistoryDisabled());
    }
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// In the business edition a radio gateway (the contact list makes alice one) looks for its cable at every change of
// the settings: found, the settings take the gateway's defaults where they do not fit it (keying on the cable's
// serial port), which are saved, and the radio interfaces are made again from them; without a cable the settings
// stay. A user who is no radio gateway never looks.
TEST_F(MainFrameSettingsTest, ARadioGatewayTakesTheDefaultsOfTheCableItFindsAndMakesItsRadioAgain) {
    constexpr const char* kPort = "/dev/ttyUSB0";
    struct Case {
        const char* what;
        bool gateway;
        bool cable;
    };
    // The settings file stays from case to case: the defaults come last.
    for (const Case c : {Case{"no gateway", false, true}, Case{"a gateway without", true, false},
                         Case{"a gateway with its cable", true, true}}) {
        SCOPED_TRACE(c.what);
        SetBusinessEdition(true);
        ScopedSerial ports;
        ports->Add(kPort);
        ScopedFtdi ftdi;
        if (c.cable) {
            ftdi->Add({"Maker", "Orvan Gateway", "A1", kPort});
        }
        const std::string servers =
            StartService({}, c.gateway ? R"([{"name": "alice", "password": "a", "gateway": true}])"
                                       : R"([{"name": "alice", "password": "a"}])");
        StoreAccount(servers, L"alice", "a");
        Json::Value policy(Json::objectValue);
        policy["GatewayCableManufacturers"].append("Maker");
        StoredSettings(servers)->Load(L"", policy);
        ASSERT_TRUE(Start(servers));
        ASSERT_TRUE(SignInByItself());
        ASSERT_TRUE(RunFor(*m_clock, 1000));
        const std::uint64_t madeAt = Frame().GetGatewayStatistics().madeAt;
        const std::size_t searches = ftdi->Searches();
        ASSERT_NO_FATAL_FAILURE(ApplySettings());

        EXPECT_EQ(ftdi->Searches() > searches, c.gateway);
        EXPECT_EQ(IsGatewayDevicePresent(), c.gateway && c.cable);
        CRadioPortSettings tx;
        CRadioPortSettings rx;
        StoredSettings(servers)->GetRadioSettings(tx, rx);
        EXPECT_EQ(tx.keying == 1 && tx.comDevice == L"/dev/ttyUSB0", c.gateway && c.cable) << "stored";
        EXPECT_EQ(Frame().GetRadioOutput() != nullptr, c.gateway);
        const controller::GatewayStatistics radio = Frame().GetGatewayStatistics();
        EXPECT_EQ(radio.madeAt > madeAt, c.gateway) << "made again";
        if (c.gateway) {
            EXPECT_EQ(radio.kindNames[0], c.cable ? L"COM" : L"VOX");
        }
        RequestExit();
        ASSERT_TRUE(RunUntilEnded(60000));
        SetBusinessEdition(false);
        SetGatewayDevicePresent(false);
    }
}

}  // namespace
}  // namespace test
