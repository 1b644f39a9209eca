/*
 * Switches a radio's receive side between voice and serial keying and watches whether voice
 * activation runs. The fixture starts signed in with the setting off; Receive stores both radio
 * sides and has the controller rebuild its interfaces, after which the test reads the state. The
 * round trip is made once with the setting off and once with it on.
 */
#include <gtest/gtest.h>

#include "foundation/CConditionGate.h"
#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/app/IncomingVoiceFixture.h"
#include "tests/support/ScriptedSerial.h"

namespace test {
namespace {

constexpr int kKeyingVox = 0;
constexpr int kKeyingCom = 1;

// A radio keyed by voice on its receive side keeps voice activation listening on the radio's audio, whatever the
// voice-activation setting says; the interface ends that when it goes.
class RadioVoxReceiveTest : public IncomingVoiceFixture {
protected:
    RadioVoxReceiveTest() {
        // With the setting off nothing is active at the start, so activity seen later can only
        // come from the receive side.
        m_controller->GetSettings()->SetVoxEnabled(false);
        m_controller->ResetVox();
        m_controller->SetSessionState(SessionState::SignedIn);
        m_controller->Gate().SetCondition1(true);
        m_controller->Gate().SetCondition3(true);
    }
    void Receive(int keying) {
        CRadioPortSettings tx;
        // The transmit side stays on the serial line in each call, so the receive side is the only
        // thing that varies.
        tx.keying = kKeyingCom;
        CRadioPortSettings rx;
        rx.keying = keying;
        m_controller->GetSettings()->SetRadioSettings(tx, rx);
        m_controller->ReconfigureRadioInterfaces();
    }

    ScopedSerial m_ports;
};

TEST_F(RadioVoxReceiveTest, AReceiveSideKeyedByVoiceOpensTheGateUntilTheInterfaceGoes) {
    ASSERT_FALSE(m_controller->IsVoxActive()) << "voice activation is off in the settings";
    Receive(kKeyingVox);
    EXPECT_TRUE(m_controller->IsVoxActive());
    EXPECT_TRUE(m_controller->HasVox()) << "listening";
    Receive(kKeyingCom);
    EXPECT_FALSE(m_controller->IsVoxActive()) << "the serial line keys reception now";
    EXPECT_FALSE(m_controller->HasVox());

    m_controller->GetSettings()->SetVoxEnabled(true);
    m_controller->ResetVox();
    EXPECT_TRUE(m_controller->IsVoxActive()) << "the setting alone";
    Receive(kKeyingVox);
    Receive(kKeyingCom);
    EXPECT_TRUE(m_controller->IsVoxActive()) << "the interface's end leaves the setting in force";
}

}  // namespace
}  // namespace test
