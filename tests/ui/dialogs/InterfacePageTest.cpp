/*
 * Drives the interface options page through its real controls and checks both what it shows and
 * what Apply writes back. Each test puts values into the shared settings, client or policy first
 * and opens the page afterwards, since the page is filled from them when it opens. Control
 * messages then play the user, and Apply carries the controls' state into the settings. Tests that
 * run through a table of cases close the dialog after each row, so that the next row starts from a
 * newly filled page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "net/CNetworkDispatcher.h"
#include "net/CServers.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/CInterfaceDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"

namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;
using NAdvOpt::CInterfaceDlg;

class InterfacePageTest : public test::OptionPagesFixture {
protected:
    HWND OpenPage(bool gateway = false) { return OptionPagesFixture::OpenPage(CInterfaceDlg::kPageId, gateway); }
    int Selection(HWND page, int id) { return static_cast<int>(m_ui.Send(page, id, CB_GETCURSEL)); }
};

TEST_F(InterfacePageTest, TheWindowOnItsFirstPageLooksAsItsReference) {
    m_settings->SetAutoawayEnabled(true);
    m_client.SetResult<&CClient::GetServers>(std::make_shared<CServers>(m_client.GetLog(), std::string("{}")));
    OpenPage();
    EXPECT_TRUE(m_ui.MatchesReference(m_window, TALVIK_UI_DIALOGS_REFERENCES "/options-interface.png"));
}

TEST_F(InterfacePageTest, AStoredBalancedTimeOutIsListedInOrderAndSelected) {
    // The list has seven entries of its own. A stored 45 is not among them and is inserted between
    // 30 seconds and the next entry, which makes eight with 45 at index 5. 120 is already listed,
    // so the count stays seven. 0 selects the 15 second default, and 1000 is shown as 10 minutes,
    // which is 600 seconds, after the last entry.
    const struct {
        std::uint32_t stored;
        std::wstring selected;
        int index;
        std::size_t count;
    } cases[] = {
        {45, L"45 seconds ", 5, 8},
        {0, L"15 seconds (default)", 2, 7},
        {1000, L"10 minutes ", 7, 8},
        {120, L"2 minutes ", 6, 7},
    };
    for (const auto& c : cases) {
        // Mode 2 is Balanced, the mode in which the time-out box is visible.
        m_settings->SetUnansweredCallsMode(2);
        m_settings->SetUnansweredBalancedMaxInterval(c.stored);
        const HWND page = OpenPage();
        const std::vector<std::wstring> entries = Entries(page, CInterfaceDlg::kBalanced);
        EXPECT_EQ(entries.size(), c.count) << c.stored;
        EXPECT_EQ(Selection(page, CInterfaceDlg::kBalanced), c.index) << c.stored;
        EXPECT_EQ(entries.at(static_cast<std::size_t>(c.index)), c.selected) << c.stored;
        // Index 4 lies before both places where an extra entry can go, so it holds the same text
        // in every row.
        EXPECT_EQ(entries.at(4), L"30 seconds ");
        EXPECT_TRUE(m_ui.IsVisible(page, CInterfaceDlg::kBalanced));
        EXPECT_TRUE(m_ui.IsVisible(page, CInterfaceDlg::kBalancedLabel));
        Close();
    }
}

TEST_F(InterfacePageTest, OnlyTheBalancedModeShowsTheTimeOutAndApplyStoresItsChoice) {
    const HWND page = OpenPage();
    EXPECT_EQ(Entries(page, CInterfaceDlg::kUnanswered),
              (std::vector<std::wstring>{L"Disabled", L"Strict", L"Balanced"}));
    EXPECT_FALSE(m_ui.IsVisible(page, CInterfaceDlg::kBalanced));
    m_ui.Send(page, CInterfaceDlg::kUnanswered, CB_SETCURSEL, 2);
    // CB_SETCURSEL sends no notification to the parent, so the test sends the one a user's choice
    // would cause; the page reacts to that.
    m_ui.Send(page, 0, WM_COMMAND, MAKEWPARAM(CInterfaceDlg::kUnanswered, CBN_SELENDOK),
              reinterpret_cast<LPARAM>(m_ui.Item(page, CInterfaceDlg::kUnanswered)));
    EXPECT_TRUE(m_ui.IsVisible(page, CInterfaceDlg::kBalanced));
    EXPECT_TRUE(m_ui.IsVisible(page, CInterfaceDlg::kBalancedLabel));
    EXPECT_TRUE(m_ui.IsEnabled(m_window, CAdvancedOptDlg::kApply));
    // Nothing extra is stored here, so index 5 is the entry after 30 seconds, and Apply stores it
    // as 60.
    m_ui.Send(page, CInterfaceDlg::kBalanced, CB_SETCURSEL, 5);
    Apply();
    EXPECT_EQ(m_settings->GetUnansweredCallsMode(), 2);
    EXPECT_EQ(m_settings->GetUnansweredBalancedMaxInterval(), 60u);
    // Strict hides the box again, which shows that the visibility follows each change of mode and
    // not just the first.
    m_ui.Send(page, CInterfaceDlg::kUnanswered, CB_SETCURSEL, 1);
    m_ui.Send(page, 0, WM_COMMAND, MAKEWPARAM(CInterfaceDlg::kUnanswered, CBN_SELENDOK),
              reinterpret_cast<LPARAM>(m_ui.Item(page, CInterfaceDlg::kUnanswered)));
    EXPECT_FALSE(m_ui.IsVisible(page, CInterfaceDlg::kBalanced));
}

TEST_F(InterfacePageTest, TurningAutoAwayOffDisablesTheIdleBox) {
    m_settings->SetAutoawayEnabled(true);
    const HWND page = OpenPage();
    EXPECT_TRUE(m_ui.IsEnabled(page, CInterfaceDlg::kIdleBox));
    // The click alone must disable the idle controls; the setting is checked only after Apply.
    m_ui.Click(page, CInterfaceDlg::kAutoAway);
    EXPECT_FALSE(m_ui.IsEnabled(page, CInterfaceDlg::kIdleBox));
    EXPECT_FALSE(m_ui.IsEnabled(page, CInterfaceDlg::kIdleLabel));
    Apply();
    EXPECT_FALSE(m_settings->GetAutoawayEnabled());
}

TEST_F(InterfacePageTest, AChangedImageFlagWhileSignedInTellsTheServiceOnce) {
    // Both rows make the same change and differ only in the session state, so the number of
    // updates depends on being signed in.
    const struct {
        SessionState state;
        std::size_t updates;
    } cases[] = {{SessionState::SignedIn, 1}, {SessionState::SignedOut, 0}};
    for (const auto& c : cases) {
        m_settings->SetImagesRestricted(false);
        m_client.SetResult<&CClient::GetSessionState>(c.state);
        m_client.SetResult<&CClient::GetDispatcher>(std::make_shared<CNetworkDispatcher>());
        const HWND page = OpenPage();
        // The box means the opposite of the setting: checked while images are not restricted, so
        // the click below turns the restriction on.
        EXPECT_EQ(m_ui.CheckState(page, CInterfaceDlg::kImages), BST_CHECKED);
        // The client's call count runs on across both rows, so each row compares against its own
        // starting value.
        const std::size_t before = m_client.Calls<&CClient::GetConnectionRank>();
        m_ui.Click(page, CInterfaceDlg::kImages);
        Apply();
        EXPECT_TRUE(m_settings->GetImagesRestricted());
        // The status update's body asks the client's connection rank once; the job goes to the job runner.
        EXPECT_EQ(m_client.Calls<&CClient::GetConnectionRank>() - before, c.updates);
        Apply();
        EXPECT_EQ(m_client.Calls<&CClient::GetConnectionRank>() - before, c.updates) << "nothing changed since";
        Close();
    }
}

TEST_F(InterfacePageTest, GatewayModeHidesAndLeavesTheSettingsItDoesNotUse) {
    // The values are chosen so that a hidden control written back by mistake could show up as a
    // changed setting after Apply.
    m_settings->SetNotifyIncoming(false);
    m_settings->SetNotifyOutgoing(false);
    m_settings->SetAutoawayEnabled(true);
    m_settings->SetImagesRestricted(true);
    m_settings->SetAdHocsRestricted(true);
    const HWND page = OpenPage(true);
    for (const int id :
         {CInterfaceDlg::kOutgoing, CInterfaceDlg::kIncoming, CInterfaceDlg::kAutoAway, CInterfaceDlg::kIdleLabel,
          CInterfaceDlg::kIdleBox, CInterfaceDlg::kImages, CInterfaceDlg::kAdHocs, CInterfaceDlg::kOpenConversations}) {
        EXPECT_FALSE(m_ui.IsVisible(page, id)) << id;
    }
    // One visible box is changed so that Apply has something to store while the hidden settings
    // must stay as they were.
    m_ui.Click(page, CInterfaceDlg::kMultipleInstances);
    Apply();
    EXPECT_TRUE(m_settings->GetAllowMultipleInstances());
    EXPECT_FALSE(m_settings->GetNotifyIncoming());
    EXPECT_FALSE(m_settings->GetNotifyOutgoing());
    EXPECT_TRUE(m_settings->GetAutoawayEnabled());
    EXPECT_TRUE(m_settings->GetImagesRestricted());
    EXPECT_TRUE(m_settings->GetAdHocsRestricted());
}

TEST_F(InterfacePageTest, PolicyKeysLockTheirControlsAndAnythingButAnObjectLocksNothing) {
    // A policy key locks the control and, where there is one, its label: Autoaway locks the idle
    // box with its label, while allowImageMessage locks a lone check box. The last two rows are
    // valid JSON but an array and a string, and they lock nothing even though the string equals a
    // key's name.
    const struct {
        std::string policy;
        std::vector<int> locked;
    } cases[] = {
        {R"({"Language":"de"})", {CInterfaceDlg::kLanguage, CInterfaceDlg::kLanguageLabel}},
        {R"({"Autoaway":5,"allowImageMessage":false})",
         {CInterfaceDlg::kImages, CInterfaceDlg::kIdleBox, CInterfaceDlg::kIdleLabel}},
        {R"({"UnansweredBalancedMaxInterval":30})", {CInterfaceDlg::kBalancedLabel, CInterfaceDlg::kBalanced}},
        {R"({})", {}},
        {R"([1,2])", {}},
        {R"("Language")", {}},
    };
    for (const auto& c : cases) {
        m_settings->SetAutoawayEnabled(true);
        UsePolicy(c.policy);
        const HWND page = OpenPage();
        // The page's list of locked windows belongs to the UI thread, so it is copied there.
        const std::vector<HWND> locked = m_ui.OnUi([this] { return Dialog().Pages().at(101)->LockedControls(); });
        std::vector<HWND> expected;
        for (const int id : c.locked) {
            expected.push_back(m_ui.Item(page, id));
            EXPECT_FALSE(m_ui.IsEnabled(page, id)) << c.policy << " " << id;
        }
        // Both lists are sorted because only the set of locked windows matters, not the order in
        // which the page recorded them.
        std::sort(expected.begin(), expected.end());
        std::vector<HWND> sorted = locked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected) << c.policy;
        if (c.locked.empty()) {
            EXPECT_TRUE(m_ui.IsEnabled(page, CInterfaceDlg::kIdleBox)) << c.policy;
        }
        // Off and on again leaves auto-away as it was, but the second click enables the idle box
        // unless the policy holds it.
        m_ui.Click(page, CInterfaceDlg::kAutoAway);
        m_ui.Click(page, CInterfaceDlg::kAutoAway);
        const bool idleLocked = std::find(c.locked.begin(), c.locked.end(), CInterfaceDlg::kIdleBox) != c.locked.end();
        EXPECT_EQ(m_ui.IsEnabled(page, CInterfaceDlg::kIdleBox), !idleLocked)
            << c.policy << ": a locked box stays disabled";
        Close();
    }
}

}  // namespace
