/*
 * Works the voice activation page of the options window as a user would, and checks what the page
 * shows, what Apply stores and whether the client is told to reset its voice detection. The
 * fixture stores valid starting values before a page opens, because the page reads the settings as
 * it loads; a test that wants others sets them before OpenPage. Stored values are read back after
 * Apply.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/ui/Window.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/CVoxDlg.h"

namespace {

using namespace plat;

// The controls that follow the kHandsfree check box. kTriggerStep is not among them and stays
// enabled.
constexpr int kFollowers[] = {CVoxDlg::kTrigger,           CVoxDlg::kRelaxation,      CVoxDlg::kActivation,
                              CVoxDlg::kDeactivation,      CVoxDlg::kActivationLabel, CVoxDlg::kDeactivationLabel,
                              CVoxDlg::kTriggerLabel,      CVoxDlg::kRelaxationLabel, CVoxDlg::kActivationValue,
                              CVoxDlg::kDeactivationValue, CVoxDlg::kSaveContact};

class VoxPageTest : public test::OptionPagesFixture {
protected:
    // The deactivation threshold lies below the activation one and both times are within 0 to
    // 2000, so loading has nothing to correct unless a test changes a value first.
    VoxPageTest() {
        m_settings->SetVoxEnabled(true);
        m_settings->SetVoxActivationThreshold(-30);
        m_settings->SetVoxDeactivationThreshold(-40);
        m_settings->SetVoxTriggerTime(200);
        m_settings->SetVoxRelaxationTime(1950);
    }
    // The qualified call is needed because this method hides the inherited one of the same name.
    HWND OpenPage(bool gateway = false) { return OptionPagesFixture::OpenPage(CVoxDlg::kPageId, gateway); }
    int Position(HWND page, int id) { return static_cast<int>(m_ui.Send(page, id, TBM_GETPOS)); }
    void TypeInto(HWND page, int id, const std::wstring& text) {
        m_ui.Focus(page, id);
        m_ui.OnUi([&] { SetWindowText(GetDlgItem(page, id), L""); });
        m_ui.Type(text);
        // Moving the focus away makes the box lose it, which is when a typed value such as 5000 is
        // brought back into range.
        m_ui.Focus(page, CVoxDlg::kHandsfree);
    }
    void Step(HWND page, int box, UINT key) {
        m_ui.Focus(page, box);
        m_ui.Press(key);
    }
};

TEST_F(VoxPageTest, TheStoredValuesLoadWithTheirLabels) {
    const HWND page = OpenPage();
    EXPECT_EQ(Position(page, CVoxDlg::kActivation), -30);
    EXPECT_EQ(Position(page, CVoxDlg::kDeactivation), -40);
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kActivationValue), L"-30 dB");
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kDeactivationValue), L"-40 dB");
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kTrigger), L"200");
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kRelaxation), L"1950");
    EXPECT_EQ(m_ui.CheckState(page, CVoxDlg::kHandsfree), BST_CHECKED);
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kHandsfree), L"Turn on VOX for handsfree");
    EXPECT_TRUE(m_ui.IsVisible(page, CVoxDlg::kSaveContact));
}

TEST_F(VoxPageTest, TheActivationThresholdDragsTheDeactivationOneDownAndTheDeactivationOneStopsAtIt) {
    const HWND page = OpenPage();
    // On its way from -30 to -45 the slider passes the deactivation threshold at -40 and takes it
    // along from there.
    MoveTo(page, CVoxDlg::kActivation, -45);
    EXPECT_EQ(Position(page, CVoxDlg::kActivation), -45);
    EXPECT_EQ(Position(page, CVoxDlg::kDeactivation), -45);
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kDeactivationValue), L"-45 dB");
    MoveTo(page, CVoxDlg::kActivation, -40);
    EXPECT_EQ(Position(page, CVoxDlg::kDeactivation), -45) << "it follows only downwards";
    m_ui.Focus(page, CVoxDlg::kDeactivation);
    // Eight presses from -45 would reach -37; the slider has to stop after five, at the activation
    // threshold of -40.
    for (int i = 0; i < 8; ++i) {
        m_ui.Press(VK_RIGHT);
    }
    EXPECT_EQ(Position(page, CVoxDlg::kDeactivation), -40);
    EXPECT_EQ(m_ui.Text(page, CVoxDlg::kDeactivationValue), L"-40 dB");
    EXPECT_TRUE(m_ui.IsEnabled(m_window, NAdvOpt::CAdvancedOptDlg::kApply));
    Apply();
    EXPECT_EQ(m_settings->GetVoxActivationThreshold(), -40);
    EXPECT_EQ(m_settings->GetVoxDeactivationThreshold(), -40);
}

TEST_F(VoxPageTest, TimeBoxesHoldTo0To2000TypedOrStepped) {
    const HWND page = OpenPage();
    // A key of 0 means that nothing is stepped. One step is 100: 150 goes down to 50, while 1950
    // would reach 2050 and 50 would reach -50, so these two stop at 2000 and 0. The eleven-digit
    // number does not fit in 32 bits and must still end at the upper limit.
    const struct {
        const char* name;
        std::wstring typed;
        UINT key;
        std::wstring shown;
    } cases[] = {
        {"5000 typed and left", L"5000", 0, L"2000"}, {"a long number typed", L"99999999999", 0, L"2000"},
        {"1950 stepped up", L"1950", VK_UP, L"2000"}, {"2000 stepped up", L"2000", VK_UP, L"2000"},
        {"50 stepped down", L"50", VK_DOWN, L"0"},    {"150 stepped down", L"150", VK_DOWN, L"50"},
        {"0 stepped down", L"0", VK_DOWN, L"0"},
    };
    for (const int box : {CVoxDlg::kTrigger, CVoxDlg::kRelaxation}) {
        for (const auto& c : cases) {
            TypeInto(page, box, c.typed);
            if (c.key) {
                Step(page, box, c.key);
            }
            EXPECT_EQ(m_ui.Text(page, box), c.shown) << c.name;
        }
    }
    TypeInto(page, CVoxDlg::kTrigger, L"700");
    m_ui.Focus(page, CVoxDlg::kTrigger);
    // The text is set while the focus is in the other box, so this one gets no loss of focus that
    // could commit its value. Apply has to read the box itself.
    m_ui.OnUi([&] { SetWindowText(GetDlgItem(page, CVoxDlg::kRelaxation), L"300"); });
    Apply();
    EXPECT_EQ(m_settings->GetVoxTriggerTime(), 700u);
    EXPECT_EQ(m_settings->GetVoxRelaxationTime(), 300u) << "a box not yet left counts";
}

TEST_F(VoxPageTest, UncheckingHandsfreeDisablesTheElevenControlsAtOnce) {
    const HWND page = OpenPage();
    for (const int id : kFollowers) {
        EXPECT_TRUE(m_ui.IsEnabled(page, id)) << id;
    }
    m_ui.Click(page, CVoxDlg::kHandsfree);
    for (const int id : kFollowers) {
        EXPECT_FALSE(m_ui.IsEnabled(page, id)) << id;
    }
    EXPECT_TRUE(m_ui.IsEnabled(page, CVoxDlg::kHandsfree));
    EXPECT_TRUE(m_ui.IsEnabled(page, CVoxDlg::kTriggerStep));
    Apply();
    EXPECT_FALSE(m_settings->GetVoxEnabled());
    // A changed voice setting resets the client's detection, and just once for the whole Apply.
    EXPECT_EQ(m_client.Calls<&CClient::ResetVox>(), 1u);
}

TEST_F(VoxPageTest, ApplyWithNothingChangedDoesNotCallTheClient) {
    const HWND page = OpenPage();
    // Two clicks bring the box back to its stored state. The move to -31 and back does the same
    // for the slider, and -31 is still above -40, so the deactivation threshold is not dragged
    // along. Apply must therefore compare values and not count edits.
    m_ui.Click(page, CVoxDlg::kSaveContact);
    m_ui.Click(page, CVoxDlg::kSaveContact);
    MoveTo(page, CVoxDlg::kActivation, -31);
    MoveTo(page, CVoxDlg::kActivation, -30);
    Apply();
    EXPECT_EQ(m_client.Calls<&CClient::ResetVox>(), 0u);
}

TEST_F(VoxPageTest, UncheckingTheSavedContactClearsIt) {
    // Stored before the page opens, so that the box loads checked and a single click unchecks it.
    m_settings->SetSaveVoxState(true);
    m_settings->SetVoxContact("bob");
    const HWND page = OpenPage();
    m_ui.Click(page, CVoxDlg::kSaveContact);
    Apply();
    EXPECT_FALSE(m_settings->GetSaveVoxState());
    EXPECT_EQ(m_settings->GetVoxContact(), "");
    // Forgetting the contact leaves the detection's own values as they were, so no reset is due.
    EXPECT_EQ(m_client.Calls<&CClient::ResetVox>(), 0u);
}

TEST_F(VoxPageTest, AStoredDeactivationAboveTheActivationLoadsAtIt) {
    // -10 is above the activation threshold of -30, a pair the sliders themselves would not allow;
    // the page lowers it to -30 while loading.
    m_settings->SetVoxDeactivationThreshold(-10);
    const HWND page = OpenPage(true);
    EXPECT_EQ(Position(page, CVoxDlg::kDeactivation), -30);
    EXPECT_FALSE(m_ui.IsVisible(page, CVoxDlg::kSaveContact)) << "hidden in gateway mode";
}

}  // namespace
