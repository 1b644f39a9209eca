/*
 * Checks that applying the radio page opens the chosen serial port with its keying line released,
 * and that a second apply with the same values leaves the port alone. SetUp scripts the ports
 * before the page opens, then finds the nested window that holds the radio controls. The test acts
 * on that window and compares the scripted port's open count and line state with the settings the
 * controller keeps.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/ui/dialogs/OptionsServiceFixture.h"
#include "ui/dialogs/options/CRadioDlg.h"
#include "ui/dialogs/options/RadioSubPage.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CRadioDlg;
namespace radio = NAdvOpt::radio;

constexpr const char* kSecondPort = "/dev/ttyUSB1";

// The options window of gateway mode over alice's controller signed in at the local service, with two scripted
// serial ports.
class RadioServiceTest : public OptionsServiceFixture {
protected:
    void SetUp() override {
        m_ports->Add("/dev/ttyUSB0", "FT232R USB UART");
        m_ports->Add(kSecondPort, "CP2102 USB to UART");
        m_controller->gateway = true;
        ASSERT_NO_FATAL_FAILURE(OpenOn(CRadioDlg::kPageId));
        // The keying controls sit on a child window of the page, so the page's children are
        // searched for the one that owns the wake-up control.
        for (HWND child = GetWindow(Page(CRadioDlg::kPageId), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgItem(child, radio::kWakeUp)) {
                m_tx = child;
            }
        }
        ASSERT_NE(m_tx, nullptr);
    }
    // The controller's serial interface goes before the scripted ports.
    void TearDown() override {
        OptionsServiceFixture::TearDown();
        m_controller->GetSettings()->SetRadioSettings(CRadioPortSettings{}, CRadioPortSettings{});
        m_controller->ReconfigureRadioInterfaces();
    }

    ScopedSerial m_ports;
    ScopedHidraw m_chips;
    HWND m_tx = nullptr;
};

TEST_F(RadioServiceTest, KeyingBySecondPortsDtrActiveHighOpensItReleasedAndAnUnchangedApplyLeavesIt) {
    ASSERT_EQ(m_ports->Opens(kSecondPort), 0u);
    Click(m_tx, radio::kCom);
    Choose(m_tx, radio::kComDevice, 1);
    Choose(m_tx, radio::kComSignal, 1);
    // Entry 1 is stored as signal 1, and the DTR line is the one checked below.
    Choose(m_tx, radio::kComLevel, 0);
    Apply();
    // Opening is counted, so a close and reopen with equal settings would show as 2.
    ASSERT_EQ(m_ports->Opens(kSecondPort), 1u);
    EXPECT_EQ(m_ports->Lines(kSecondPort) & TIOCM_DTR, 0) << "released: DTR low";
    CRadioPortSettings tx;
    CRadioPortSettings rx;
    m_controller->GetSettings()->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.keying, 1);
    EXPECT_EQ(tx.comDevice, L"/dev/ttyUSB1");
    EXPECT_EQ(tx.comSignal, 1);
    // Level entry 0 is stored as true: the list index and the flag run opposite ways.
    EXPECT_TRUE(tx.comSignalLevel);

    // Switching to VOX and back touches the page but ends on the values already stored.
    Click(m_tx, radio::kVox);
    Click(m_tx, radio::kCom);
    Apply();
    EXPECT_EQ(m_ports->Opens(kSecondPort), 1u) << "the records are as stored: nothing rebuilt";
}

}  // namespace
}  // namespace test
