/*
 * Checks how the connection page moves ports, proxy data and credentials between the settings and
 * its boxes, and what Apply then asks of the client. Most tests are tables: each row sets up the
 * settings, opens the page, changes controls, applies and closes the window again. The settings
 * and the client's call counts live on from row to row, so rows write their own starting values
 * and compare counts with a baseline. Policies are installed before the page opens, because they
 * decide which controls are locked and whether a tooltip window exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Window.h"
#include "tests/support/FileBytes.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/CConnectionDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"

namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

// Offers two ways to fill a box. TypeInto goes through focus and keystrokes, so the page's
// handling of input and of leaving the box takes part; SetText only replaces the window text.
class ConnectionPageTest : public test::OptionPagesFixture {
protected:
    HWND OpenPage() { return OptionPagesFixture::OpenPage(CConnectionDlg::kPageId); }
    // Types into a box as the user does: it gets the focus, is emptied and takes the text; leaving it moves the
    // focus to the TLS box.
    void TypeInto(HWND page, int id, const std::wstring& text) {
        // Typed keys go to the focused control, so the focus has to be set before Type. The final
        // move to the TLS box makes this one lose the focus, which is when the page may rewrite
        // its text.
        m_ui.Focus(page, id);
        m_ui.OnUi([&] { SetWindowText(GetDlgItem(page, id), L""); });
        m_ui.Type(text);
        m_ui.Focus(page, CConnectionDlg::kTls);
    }
    void SetText(HWND page, int id, const std::wstring& text) {
        m_ui.OnUi([&] { SetWindowText(GetDlgItem(page, id), text); });
    }
    std::wstring CueBanner(HWND page, int id) {
        // The buffer starts zeroed, so a box without a cue gives an empty string. The message
        // takes the buffer in wParam and its size in characters in lParam.
        wchar_t text[32] = {};
        m_ui.Send(page, id, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(text), 32);
        return text;
    }
};

TEST_F(ConnectionPageTest, StoredPortsAndProxyLoadIntoTheirBoxes) {
    // The server text is split at the colon: "proxy.example:8080" fills the host and port boxes,
    // and without a colon the port box stays empty. A listening port of 0 is shown as an empty
    // box, where the "Auto" cue stands in. 65534 and 65535 check the upper end of the range.
    const struct {
        std::string server;
        std::uint32_t listening;
        std::wstring host;
        std::wstring proxyPort;
        std::wstring listeningText;
    } cases[] = {
        {"proxy.example:8080", 0, L"proxy.example", L"8080", L""},
        {"proxy.example:65534", 65534, L"proxy.example", L"65534", L"65534"},
        {"proxy.example:65535", 65535, L"proxy.example", L"65535", L"65535"},
        {"proxy.example", 1, L"proxy.example", L"", L"1"},
    };
    for (const auto& c : cases) {
        m_settings->SetProxyServer(c.server);
        m_settings->SetClientListeningPort(c.listening);
        const HWND page = OpenPage();
        EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kHost), c.host) << c.server;
        EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kProxyPort), c.proxyPort) << c.server;
        EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kListeningPort), c.listeningText) << c.listening;
        EXPECT_EQ(CueBanner(page, CConnectionDlg::kListeningPort), L"Auto");
        EXPECT_EQ(CueBanner(page, CConnectionDlg::kProxyPort), L"Auto");
        Close();
    }
}

TEST_F(ConnectionPageTest, TypedPortsAreStoredAsTheStoreAndTheServerTextTakeThem) {
    // A port above 65535 counts as none: 65536 is stored as listening port 0 and as
    // "proxy.example:", the same as an empty box. The colon stays even when no port follows it.
    const struct {
        std::wstring listening;
        std::wstring proxyPort;
        std::uint32_t storedListening;
        std::string storedServer;
    } cases[] = {
        {L"", L"", 0, "proxy.example:"},
        {L"65534", L"65534", 65534, "proxy.example:65534"},
        {L"65535", L"65535", 65535, "proxy.example:65535"},
        {L"65536", L"65536", 0, "proxy.example:"},
        {L"4000", L"8080", 4000, "proxy.example:8080"},
    };
    for (const auto& c : cases) {
        // A nonzero start shows that the 0 expected by some rows was really written by Apply. The
        // proxy is switched on so that its boxes are enabled and can take the focus.
        m_settings->SetClientListeningPort(1234);
        m_settings->SetProxyEnable(true);
        const HWND page = OpenPage();
        SetText(page, CConnectionDlg::kHost, L"proxy.example");
        TypeInto(page, CConnectionDlg::kListeningPort, c.listening);
        TypeInto(page, CConnectionDlg::kProxyPort, c.proxyPort);
        // Leaving the box does not correct the text. "65536" still stands there, and only the
        // stored value drops it.
        EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kProxyPort), c.proxyPort) << "rewritten as typed when left";
        Apply();
        EXPECT_EQ(m_settings->GetClientListeningPort(), c.storedListening) << c.listening;
        EXPECT_EQ(m_settings->GetProxyServer(), c.storedServer) << c.proxyPort;
        Close();
    }
}

TEST_F(ConnectionPageTest, TheProxySwitchesEnableTheirControlsAndAuthenticationOffStoresNoCredentials) {
    m_settings->SetProxyEnable(true);
    m_settings->SetProxyEnableAuth(true);
    m_settings->SetProxyAuthUsername("ann");
    m_settings->SetProxyAuthPassword("secret");
    const HWND page = OpenPage();
    EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kUserName), L"ann");
    EXPECT_TRUE(m_ui.IsEnabled(page, CConnectionDlg::kPassword));
    // Switching authentication off disables the two credential boxes but not the host. Apply then
    // clears the stored name and password as well as the flag.
    m_ui.Click(page, CConnectionDlg::kAuthentication);
    EXPECT_FALSE(m_ui.IsEnabled(page, CConnectionDlg::kUserName));
    EXPECT_FALSE(m_ui.IsEnabled(page, CConnectionDlg::kPassword));
    EXPECT_TRUE(m_ui.IsEnabled(page, CConnectionDlg::kHost));
    Apply();
    EXPECT_FALSE(m_settings->GetProxyEnableAuth());
    EXPECT_EQ(m_settings->GetProxyAuthUsername(), "");
    EXPECT_EQ(m_settings->GetProxyAuthPassword(), "");
    // The page stays open after Apply, so the second switch is tried on the same window. It has to
    // disable the authentication box along with the rest.
    m_ui.Click(page, CConnectionDlg::kUseProxy);
    for (const int id : {CConnectionDlg::kProxyType, CConnectionDlg::kHost, CConnectionDlg::kProxyPort,
                         CConnectionDlg::kAuthentication, CConnectionDlg::kUserName, CConnectionDlg::kPassword}) {
        EXPECT_FALSE(m_ui.IsEnabled(page, id)) << id;
    }
}

TEST_F(ConnectionPageTest, NonAsciiCredentialsSurviveApplySaveAndReloadAndThePasswordIsNeverInTheClear) {
    const std::wstring name = L"J\u00fcri \u00d5un";
    // The last character lies outside Latin-1, so a conversion through a single-byte Western
    // character set would lose it.
    const std::wstring password = L"s\u00e4las\u00f5na\u2713";
    m_settings->SetProxyEnable(true);
    HWND page = OpenPage();
    m_ui.Click(page, CConnectionDlg::kAuthentication);
    SetText(page, CConnectionDlg::kHost, L"proxy.example");
    SetText(page, CConnectionDlg::kUserName, name);
    SetText(page, CConnectionDlg::kPassword, password);
    Apply();
    Close();
    EXPECT_EQ(m_settings->GetProxyAuthUsername(), WideToUtf8(name));
    EXPECT_EQ(m_settings->GetProxyAuthPassword(), WideToUtf8(password));
    ASSERT_TRUE(m_settings->Save(L""));

    // From here on the page is filled from what Save wrote and not from the values still in
    // memory.
    const auto reloaded = UseSettings();
    page = OpenPage();
    EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kUserName), name);
    EXPECT_EQ(m_ui.Text(page, CConnectionDlg::kPassword), password);
    EXPECT_EQ(m_ui.Send(page, CConnectionDlg::kPassword, EM_GETPASSWORDCHAR) != 0, true) << "masked";

    const std::string file =
        test::ReadFileBytes(std::filesystem::path(reloaded->GetSettingsFolder()) / "talvik.config");
    // A search in an empty file would find nothing and pass, so the file has to have content
    // first. The password is then looked for in both UTF-8 and UTF-16 form, and in the client's
    // log too.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find(WideToUtf8(password)), std::string::npos);
    EXPECT_EQ(file.find(foundation::WideToUtf16LeBytes(password)), std::string::npos);
    EXPECT_EQ(m_client.Log().Count(password), 0u);
}

TEST_F(ConnectionPageTest, ApplyRebuildsTheConnectionAsTheChangeAsks) {
    // A TLS change signs in again for status 2 or 3 and disconnects for 0 or 1. A new proxy type
    // disconnects while the proxy is on and does nothing while it is off. Applying without a real
    // change leaves the connection alone.
    const struct {
        const char* name;
        bool toggleTls;
        bool proxyOn;
        bool changeType;
        int status;
        std::size_t signInsAgain;
        std::size_t disconnects;
    } cases[] = {
        {"TLS online", true, false, false, 2, 1, 0},     {"TLS away", true, false, false, 3, 1, 0},
        {"TLS offline", true, false, false, 1, 0, 1},    {"TLS signed out", true, false, false, 0, 0, 1},
        {"proxy type only", false, true, true, 2, 0, 1}, {"type of a proxy that is off", false, false, true, 2, 0, 0},
        {"nothing", false, true, false, 2, 0, 0},
    };
    for (const auto& c : cases) {
        m_client.SetResult<&CClient::GetStatusCode>(c.status);
        m_settings->SetProxyEnable(c.proxyOn);
        // Earlier rows may have stored another type through Apply, so each row puts the same type
        // and server back before it opens the page.
        m_settings->SetProxyType("HTTP(S)");
        m_settings->SetProxyServer("proxy.example:8080");
        const HWND page = OpenPage();
        // The counts add up over all rows. Taking them after the page is open leaves only the
        // calls made by this row's changes and its Apply.
        const std::size_t signIns = m_client.Calls<&CClient::SignInAgain>();
        const std::size_t disconnects = m_client.Calls<&CClient::OnDisconnected>();
        if (c.toggleTls) {
            m_ui.Click(page, CConnectionDlg::kTls);
        }
        if (c.changeType) {
            // Picks entry 1 if 0 is selected and entry 0 otherwise, so the type differs from the
            // stored one whatever its position in the list.
            m_ui.Send(page, CConnectionDlg::kProxyType, CB_SETCURSEL,
                      m_ui.Send(page, CConnectionDlg::kProxyType, CB_GETCURSEL) == 0 ? 1 : 0);
        }
        // CB_SETCURSEL sends no selection notification, and the "nothing" row touches no control.
        // Without this message the window would not know of a pending change.
        m_ui.Send(m_window, 0, CPageDlg::UM_MODIFIED);
        Apply();
        EXPECT_EQ(m_client.Calls<&CClient::SignInAgain>() - signIns, c.signInsAgain) << c.name;
        EXPECT_EQ(m_client.Calls<&CClient::OnDisconnected>() - disconnects, c.disconnects) << c.name;
        if (c.signInsAgain) {
            EXPECT_EQ(m_client.LastArgs<&CClient::SignInAgain>(), std::make_tuple(std::wstring(), std::wstring()));
        }
        if (c.disconnects) {
            EXPECT_EQ(m_client.LastArgs<&CClient::OnDisconnected>(), std::make_tuple(false)) << c.name;
        }
        Close();
    }
}

TEST_F(ConnectionPageTest, APolicyOnTcpOnlyLocksItsBoxWithTheLockTooltipAndNothingElse) {
    UsePolicy(R"({"UseOnlyTcp":true})");
    m_settings->SetUseOnlyTcp(true);
    const HWND page = OpenPage();
    EXPECT_FALSE(m_ui.IsEnabled(page, CConnectionDlg::kOnlyTcp));
    EXPECT_EQ(m_ui.CheckState(page, CConnectionDlg::kOnlyTcp), BST_CHECKED) << "the effective value";
    EXPECT_TRUE(m_ui.IsEnabled(page, CConnectionDlg::kTls));
    const HWND tip = ToolTipOf(page);
    ASSERT_NE(tip, nullptr);
    Hover(page, CConnectionDlg::kOnlyTcp);
    // Runs up to the last millisecond before the delay ends: at 999 ms the tooltip is still
    // hidden, and one more makes it visible.
    m_ui.RunFor(999);
    EXPECT_FALSE(m_ui.IsVisible(tip));
    m_ui.RunFor(1);
    EXPECT_TRUE(m_ui.IsVisible(tip));
    EXPECT_EQ(m_ui.Text(tip), L"Setting locked by admin");
    // Another control is changed so that Apply has something to store. The locked setting has to
    // come through that Apply unchanged.
    m_ui.Click(page, CConnectionDlg::kTls);
    Apply();
    EXPECT_TRUE(m_settings->GetUseOnlyTcp());
}

TEST_F(ConnectionPageTest, APageWithoutLockedKeysHasNoTooltipWindow) {
    // A policy for a key that this page does not show, an empty policy, and valid JSON that is not
    // an object: each has to leave the page without a lock.
    const struct { const char* policy; } cases[] = {{R"({"Language":"de"})"}, {R"({})"}, {R"([true])"}};
    for (const auto& c : cases) {
        UsePolicy(c.policy);
        const HWND page = OpenPage();
        EXPECT_EQ(ToolTipOf(page), nullptr) << c.policy;
        EXPECT_TRUE(m_ui.IsEnabled(page, CConnectionDlg::kOnlyTcp)) << c.policy;
        Close();
    }
}

}  // namespace
