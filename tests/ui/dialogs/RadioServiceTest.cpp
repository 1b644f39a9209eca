#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <memory>

#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

constexpr int kRadioPage = 107;
constexpr int kWakeUp = 1147;
constexpr int kVox = 1159;
constexpr int kCom = 1160;
constexpr int kComDevice = 1172;
constexpr int kComSignal = 1162;
constexpr int kComLevel = 1164;
constexpr const char* kSecondPort = "/dev/ttyUSB1";

// The options window of gateway mode on this thread over alice's controller signed in at the local service, with two
// scripted serial ports; a plain window stands in for the main window.
class RadioServiceTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        m_ports->Add("/dev/ttyUSB0", "FT232R USB UART");
        m_ports->Add(kSecondPort, "CP2102 USB to UART");
        m_controller->gateway = true;
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
        RegisterSystemClasses();
        InitCommonControls();
        m_dispatcher = std::make_unique<kit::UiThread>();
        m_owner = CreateWindowEx(0, L"STATIC", L"Main", WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr);
        m_dialog =
            std::make_unique<CAdvancedOptDlg>(CAdvancedOptDlg::Services{m_controller.get(), m_owner, nullptr,
                                                                        m_dispatcher.get(), NAdvOpt::MakeOptionPage},
                                              false);
        m_window = m_dialog->Create(m_owner);
        ASSERT_NE(m_window, nullptr);
        SendMessage(m_window, CPageDlg::UM_NAVIGATE, kRadioPage, 0);
        RunQueueUntilIdle(m_window);
        for (HWND child = GetWindow(Page(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgItem(child, kWakeUp)) {
                m_tx = child;
            }
        }
        ASSERT_NE(m_tx, nullptr);
    }

    // The window goes before the controller it calls, and the controller's serial interface before the scripted ports.
    void TearDown() override {
        m_dialog.reset();
        m_controller->GetSettings()->SetRadioSettings(CRadioPortSettings{}, CRadioPortSettings{});
        m_controller->ReconfigureRadioInterfaces();
        if (m_owner) {
            DestroyWindow(m_owner);
        }
        m_dispatcher.reset();
    }

    HWND Page() const { return m_dialog->Pages().at(kRadioPage)->m_hWnd; }
    void Click(HWND window, int id) {
        SendMessage(GetDlgItem(window, id), BM_CLICK, 0, 0);
        RunQueueUntilIdle(m_window);
    }
    void Choose(HWND window, int id, int entry) {
        SendMessage(GetDlgItem(window, id), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessage(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
        RunQueueUntilIdle(m_window);
    }
    void Apply() { Click(m_window, CAdvancedOptDlg::kApply); }

    ScopedSerial m_ports;
    ScopedHidraw m_chips;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_owner = nullptr;
    std::unique_ptr<CAdvancedOptDlg> m_dialog;
    HWND m_window = nullptr;
    HWND m_tx = nullptr;
};

TEST_F(RadioServiceTest, KeyingBySecondPortsDtrActiveHighOpensItReleasedAndAnUnchangedApplyLeavesIt) {
    ASSERT_EQ(m_ports->Opens(kSecondPort), 0u);
    Click(m_tx, kCom);
    Choose(m_tx, kComDevice, 1);
    Choose(m_tx, kComSignal, 1);
    Choose(m_tx, kComLevel, 0);
    Apply();
    ASSERT_EQ(m_ports->Opens(kSecondPort), 1u);
    EXPECT_EQ(m_ports->Lines(kSecondPort) & TIOCM_DTR, 0) << "released: DTR low";
    CRadioPortSettings tx;
    CRadioPortSettings rx;
    m_controller->GetSettings()->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.keying, 1);
    EXPECT_EQ(tx.comDevice, L"/dev/ttyUSB1");
    EXPECT_EQ(tx.comSignal, 1);
    EXPECT_TRUE(tx.comSignalLevel);

    Click(m_tx, kVox);
    Click(m_tx, kCom);
    Apply();
    EXPECT_EQ(m_ports->Opens(kSecondPort), 1u) << "the records are as stored: nothing rebuilt";
}

}  // namespace
}  // namespace test
