/*
 * Drives the radio page of the options through scripted serial ports and HID devices, and checks
 * what its transmit and receive sub-pages show, enable and store. The tests add devices and store
 * records before OpenPage, so that the page finds them as it opens. Choices made in the controls
 * reach m_settings through Apply, and a changed record also makes the client reconfigure its radio
 * interfaces. The receive keying reaches further, into the separate vox page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/CRadioDlg.h"
#include "ui/dialogs/options/CVoxDlg.h"
#include "ui/dialogs/options/RadioSubPage.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;
using NAdvOpt::CRadioDlg;
namespace radio = NAdvOpt::radio;

// A device with these ids is listed as a CM108 device; AddDevices adds one, and the tests count on
// a single entry.
plat::HidrawDevice Chip(const std::string& path) {
    plat::HidrawDevice device;
    device.path = path;
    device.vendorId = 3468;
    device.productId = 12;
    device.product = "USB Audio Device";
    return device;
}

class RadioPageTest : public test::OptionPagesFixture {
protected:
    void AddDevices() {
        m_ports->Add("/dev/ttyUSB0", "FT232R USB UART");
        m_ports->Add("/dev/ttyUSB1", "CP2102 USB to UART");
        m_chips->Add(Chip("/dev/hidraw3"));
    }
    HWND OpenPage() { return OptionPagesFixture::OpenPage(107, true); }
    // The sub-page of the transmit side (with the wake-up box) or of the receive side.
    HWND Side(HWND page, bool transmit) {
        return m_ui.OnUi([&] {
            // The sub-pages are told apart by their controls and not by their order. Children
            // without a vox button, such as the tab control, are passed over, and only the
            // transmit side has the wake-up box. Null when neither fits.
            for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (GetDlgItem(child, radio::kVox) && (GetDlgItem(child, radio::kWakeUp) != nullptr) == transmit) {
                    return child;
                }
            }
            return HWND{};
        });
    }
    HWND VoxPage() {
        // Pages are kept by their id; at() throws if the page is not there instead of adding an
        // empty entry.
        return m_ui.OnUi([this] { return Dialog().Pages().at(106)->m_hWnd; });
    }
    LRESULT Selection(HWND side, int id) { return m_ui.Send(side, id, CB_GETCURSEL); }
    LRESULT SelectedData(HWND side, int id) {
        // The index is the place in the list, the item data its meaning. The level list shows High
        // first, yet its data is 1 and that of Low is 0.
        return m_ui.Send(side, id, CB_GETITEMDATA, static_cast<WPARAM>(Selection(side, id)));
    }
    void ClickTab(HWND page, int index) {
        const HWND tab = m_ui.Item(page, CRadioDlg::kTab);
        RECT item{};
        m_ui.Send(page, CRadioDlg::kTab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        // Clicks the middle of the tab's rectangle, so the page changes through the tab control's
        // own handling as it does for a user.
        m_ui.Click(tab, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    }
    void TypeWakeUp(HWND tx, const std::wstring& text) {
        m_ui.Focus(tx, radio::kWakeUp);
        // Emptied first, or the typed digits would join the old number.
        m_ui.OnUi([&] { SetWindowText(GetDlgItem(tx, radio::kWakeUp), L""); });
        m_ui.Type(text);
        // The focus leaves the box at the end, so a correction made on leaving has happened before
        // the text is read.
        m_ui.Focus(tx, radio::kVox);
    }
    // To be called before OpenPage, so that the controls start from these records.
    void Store(const CRadioPortSettings& tx, const CRadioPortSettings& rx) { m_settings->SetRadioSettings(tx, rx); }

    test::ScopedSerial m_ports;
    test::ScopedHidraw m_chips;
};

TEST_F(RadioPageTest, TheScriptedDevicesFillTheListsOfBothSides) {
    AddDevices();
    const HWND page = OpenPage();
    for (const bool transmit : {true, false}) {
        const HWND side = Side(page, transmit);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(Entries(side, radio::kComDevice),
                  (std::vector<std::wstring>{L"FT232R USB UART", L"CP2102 USB to UART"}));
        EXPECT_EQ(Entries(side, radio::kCm108Device).size(), 1u);
        EXPECT_EQ(Entries(side, radio::kComLevel), (std::vector<std::wstring>{L"High", L"Low"}));
        EXPECT_TRUE(m_ui.IsEnabled(side, radio::kCom));
        EXPECT_TRUE(m_ui.IsEnabled(side, radio::kCm108));
    }
    // The transmit side drives a line, so it offers the port's outputs RTS and DTR; the receive
    // side watches one, so it offers the inputs.
    EXPECT_EQ(Entries(Side(page, true), radio::kComSignal), (std::vector<std::wstring>{L"RTS", L"DTR"}));
    EXPECT_EQ(Entries(Side(page, false), radio::kComSignal),
              (std::vector<std::wstring>{L"CTS", L"DSR", L"Ring", L"CD"}));
    // The page opens on the transmit tab; both sub-pages exist, and only one is shown.
    EXPECT_TRUE(m_ui.IsVisible(Side(page, true)));
    EXPECT_FALSE(m_ui.IsVisible(Side(page, false)));
}

TEST_F(RadioPageTest, TheWakeUpBoxHoldsTo0To2000InStepsOf100) {
    AddDevices();
    const HWND tx = Side(OpenPage(), true);
    TypeWakeUp(tx, L"5000");
    EXPECT_EQ(m_ui.Text(tx, radio::kWakeUp), L"2000");
    m_ui.Focus(tx, radio::kWakeUp);
    // A step up at the upper end stays at 2000.
    m_ui.Press(VK_UP);
    EXPECT_EQ(m_ui.Text(tx, radio::kWakeUp), L"2000");
    TypeWakeUp(tx, L"150");
    m_ui.Focus(tx, radio::kWakeUp);
    m_ui.Press(VK_UP);
    // The step is added to the number as it stands, 150 + 100, without rounding to a multiple of
    // 100.
    EXPECT_EQ(m_ui.Text(tx, radio::kWakeUp), L"250");
    // Goes 250, 150, 50 and then 0, since the last step is held at the lower end and does not
    // reach -50.
    for (int i = 0; i < 3; ++i) {
        m_ui.Press(VK_DOWN);
    }
    EXPECT_EQ(m_ui.Text(tx, radio::kWakeUp), L"0");
    TypeWakeUp(tx, L"700");
    Apply();
    CRadioPortSettings stored;
    CRadioPortSettings rx;
    m_settings->GetRadioSettings(stored, rx);
    EXPECT_EQ(stored.wakeUpMs, 700u);
}

TEST_F(RadioPageTest, TheReceiveKeyingEnablesTheLinkAndTheVoxPageOnlyForVoice) {
    AddDevices();
    const HWND page = OpenPage();
    ClickTab(page, 1);
    const HWND rx = Side(page, false);
    EXPECT_TRUE(m_ui.IsVisible(rx));
    EXPECT_FALSE(m_ui.IsVisible(Side(page, true)));
    EXPECT_EQ(m_ui.CheckState(rx, radio::kVox), BST_CHECKED) << "a fresh record keys by voice";
    EXPECT_TRUE(m_ui.IsEnabled(rx, radio::kVoxLink));
    EXPECT_TRUE(m_ui.IsEnabled(VoxPage(), CVoxDlg::kActivation));
    // Takes effect at once on both pages, without Apply. Only the device list of the chosen keying
    // is enabled, so the CM108 list stays disabled here.
    m_ui.Click(rx, radio::kCom);
    EXPECT_FALSE(m_ui.IsEnabled(rx, radio::kVoxLink));
    EXPECT_FALSE(m_ui.IsEnabled(VoxPage(), CVoxDlg::kActivation));
    EXPECT_TRUE(m_ui.IsEnabled(rx, radio::kComDevice));
    EXPECT_FALSE(m_ui.IsEnabled(rx, radio::kCm108Device));
    m_ui.Click(rx, radio::kVox);
    EXPECT_TRUE(m_ui.IsEnabled(rx, radio::kVoxLink));
    EXPECT_TRUE(m_ui.IsEnabled(VoxPage(), CVoxDlg::kActivation));
    EXPECT_FALSE(m_ui.IsEnabled(rx, radio::kComDevice));
}

TEST_F(RadioPageTest, TheVoxSettingsLinkShowsTheVoxPage) {
    const HWND page = OpenPage();
    ClickTab(page, 1);
    const HWND rx = Side(page, false);
    // As the link tells its sub-page when it is clicked.
    static const wchar_t kTarget[] = L" ";
    // Sent straight to the sub-page, which passes the request on until the options dialog changes
    // the page.
    m_ui.Send(rx, 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kTarget),
              reinterpret_cast<LPARAM>(m_ui.Item(rx, radio::kVoxLink)));
    EXPECT_TRUE(m_ui.IsVisible(VoxPage()));
    EXPECT_FALSE(m_ui.IsVisible(page));
}

TEST_F(RadioPageTest, ALanguageChangeKeepsEachLevelListOnItsLevel) {
    AddDevices();
    // The low levels are set crosswise, the serial one on transmit and the CM108 one on receive,
    // so a mix-up of sides or of devices would show in the four checks.
    CRadioPortSettings tx;
    tx.comSignalLevel = false;
    CRadioPortSettings rx;
    rx.cm108SignalLevel = false;
    Store(tx, rx);
    const HWND page = OpenPage();
    // Localising renews the texts of the lists, and each has to come back to the entry with the
    // same data.
    m_ui.OnUi([this] { Dialog().Pages().at(107)->Localise(); });
    EXPECT_EQ(SelectedData(Side(page, true), radio::kComLevel), 0);
    EXPECT_EQ(SelectedData(Side(page, true), radio::kCm108Level), 1);
    EXPECT_EQ(SelectedData(Side(page, false), radio::kComLevel), 1);
    EXPECT_EQ(SelectedData(Side(page, false), radio::kCm108Level), 0);
}

TEST_F(RadioPageTest, WithoutDevicesTheListsShowUnavailableAndTheirButtonsAreDisabled) {
    const HWND tx = Side(OpenPage(), true);
    EXPECT_EQ(Entries(tx, radio::kComDevice), std::vector<std::wstring>{L"<unavailable>"});
    // The placeholder is a real, selected entry at index 0, so a selection alone does not mean
    // that a device was chosen.
    EXPECT_EQ(Selection(tx, radio::kComDevice), 0);
    EXPECT_EQ(Entries(tx, radio::kCm108Device), std::vector<std::wstring>{L"<unavailable>"});
    EXPECT_FALSE(m_ui.IsEnabled(tx, radio::kCom));
    EXPECT_FALSE(m_ui.IsEnabled(tx, radio::kCm108));
    EXPECT_TRUE(m_ui.IsEnabled(tx, radio::kVox));
}

TEST_F(RadioPageTest, ApplyStoresAndReconfiguresOnlyWhatChanged) {
    AddDevices();
    CRadioPortSettings tx;
    tx.keying = 1;
    tx.comDevice = L"/dev/ttyUSB0";
    tx.comSignal = 0;
    tx.cm108Device = L"/dev/hidraw3";
    CRadioPortSettings rx;
    // Differs from the enumerated name in case only. The page still finds the port, and the
    // different spelling alone must not count as a change.
    rx.comDevice = L"/DEV/TTYUSB1";
    rx.cm108Device = L"/dev/hidraw3";
    Store(tx, rx);
    const HWND page = OpenPage();
    const HWND side = Side(page, true);
    // Switches the keying away and back, so Apply has something to look at although the record
    // ends up as it was stored.
    m_ui.Click(side, radio::kCm108);
    m_ui.Click(side, radio::kCom);
    Apply();
    EXPECT_EQ(m_client.Calls<&CClient::ReconfigureRadioInterfaces>(), 0u) << "the records are as stored";

    Choose(side, radio::kComDevice, 1);
    Choose(side, radio::kComSignal, 1);
    Apply();
    EXPECT_EQ(m_client.Calls<&CClient::ReconfigureRadioInterfaces>(), 1u);
    CRadioPortSettings storedTx;
    CRadioPortSettings storedRx;
    m_settings->GetRadioSettings(storedTx, storedRx);
    EXPECT_EQ(storedTx.comDevice, L"/dev/ttyUSB1");
    EXPECT_EQ(storedTx.comSignal, 1);
    // The change on the transmit side stores both records, and the receive one now carries the
    // enumerated spelling.
    EXPECT_EQ(storedRx.comDevice, L"/dev/ttyUSB1") << "the enumerated port that the stored name named";
}

TEST_F(RadioPageTest, AStoredPortThatIsAbsentStaysTheRecordsPortWhenSomethingElseChanges) {
    AddDevices();
    CRadioPortSettings tx;
    tx.keying = 1;
    tx.comDevice = L"/dev/ttyACM7";
    Store(tx, CRadioPortSettings{});
    const HWND side = Side(OpenPage(), true);
    // An absent port has no entry to select. Falling back to the first one would store a different
    // port on the next Apply.
    EXPECT_EQ(Selection(side, radio::kComDevice), CB_ERR);
    // Index 1 is Low, whose item data is 0, so the stored level becomes false.
    Choose(side, radio::kComLevel, 1);
    Apply();
    CRadioPortSettings storedTx;
    CRadioPortSettings storedRx;
    m_settings->GetRadioSettings(storedTx, storedRx);
    EXPECT_EQ(storedTx.comDevice, L"/dev/ttyACM7");
    EXPECT_FALSE(storedTx.comSignalLevel);
}

}  // namespace
