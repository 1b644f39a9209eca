/*
 * Drives the activity detector by hand on a virtual clock and reads the effect from the
 * controller's own status. Start reports activity, Check looks whether the time-out has passed
 * since then, and Reset brings on the idle state at once. Code 4 is the status expected while
 * away.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/controller/CUserActivityDetector.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "tests/app/ControllerFixture.h"

namespace test {
namespace {

constexpr std::uint64_t kFiveMinutesMs = 5 * 60 * 1000;

// The controller's activity detector on the virtual clock, with automatic away after five minutes.
class AutoAwayTest : public ControllerFixture {
protected:
    AutoAwayTest() {
        // Written before the controller is made, so that the settings are in place when Init runs.
        WriteSettings(R"({"AutoawayEnabled": true, "Autoaway": 5})");
        MakeController().Init();
    }
    ~AutoAwayTest() override { ReleaseController(); }

    CStatusRecord Own() {
        CStatusRecord status;
        m_controller->GetOwnStatusRecord(status);
        return status;
    }
    controller::CUserActivityDetector& Detector() { return *m_controller->GetActivityDetector(); }
};

TEST_F(AutoAwayTest, IdleSetsAwayFromAvailableBusyOrHeadphonesAndActivityRestoresTheStatus) {
    struct Case {
        const char* name;
        int status;
        bool gateway;
        bool enabled;
        int whileIdle;
    };
    for (const Case& c :
         {Case{"available", 2, false, true, 4}, Case{"busy", 3, false, true, 4}, Case{"headphones", 5, false, true, 4},
          Case{"already away", 4, false, true, 4}, Case{"standby", 1, false, true, 1},
          Case{"radio gateway", 2, true, true, 2}, Case{"switched off", 2, false, false, 2}}) {
        // One controller serves the seven cases, so gateway, setting and status are set anew each
        // time, and the changed setting is applied before the detector starts.
        m_controller->gateway = c.gateway;
        m_controller->GetSettings()->SetAutoawayEnabled(c.enabled);
        m_controller->ApplyAutoAwaySettings();
        const CStatusRecord before{L"back at ten", c.status};
        m_controller->SetStatus(before, false, false);
        Detector().Start(GetTickCount64Ms());

        // The limit itself is not yet idle: at 300000 ms the status stands, at 300001 ms it is
        // replaced.
        m_clock->Advance(kFiveMinutesMs);
        Detector().Check(GetTickCount64Ms());
        EXPECT_EQ(Own().code, c.status) << c.name << ": not idle before the time-out has passed";
        m_clock->Advance(1);
        Detector().Check(GetTickCount64Ms());
        EXPECT_EQ(Own().code, c.whileIdle) << c.name;
        // Only a case whose code changes gets the away text; the others keep what they had.
        if (c.whileIdle != c.status) {
            EXPECT_EQ(Own().text, L"Away") << c.name;
        }

        Detector().Start(GetTickCount64Ms());
        EXPECT_EQ(Own().code, c.status) << c.name << ": activity restores what idle replaced";
        EXPECT_EQ(Own().text, before.text) << c.name;
    }
}

TEST_F(AutoAwayTest, AStatusChosenWhileAwayIsReplacedOnlyByTheOneIdleSaved) {
    m_controller->SetStatus({L"", 2}, false, false);
    Detector().Reset(GetTickCount64Ms());
    ASSERT_EQ(Own().code, 4);
    // A second idle check must not save the away status as the one to restore; the 2 that comes
    // back below proves it.
    Detector().Check(GetTickCount64Ms() + kFiveMinutesMs * 2);
    EXPECT_EQ(Own().code, 4) << "idle once per change of state";
    Detector().Start(GetTickCount64Ms());
    Detector().Start(GetTickCount64Ms());
    EXPECT_EQ(Own().code, 2);
    // The saved status was used up by the first Start, so a status chosen now survives further
    // activity.
    m_controller->SetStatus({L"", 3}, false, false);
    Detector().Start(GetTickCount64Ms());
    EXPECT_EQ(Own().code, 3) << "activity without an idle away before changes nothing";
}

}  // namespace
}  // namespace test
