/*
 * Edits the connection settings: TLS, TCP only, UPnP, the listening port and the proxy with its
 * sign-in. Load copies them into the controls, except that the two ports are kept as numbers in
 * members, which OnPortChange updates while the user types and Apply reads. Apply writes
 * everything back, gathers from the setters whether anything changed, and passes that to
 * Reconnect, so one Apply disturbs the connection at most once.
 */
#include "ui/dialogs/options/CConnectionDlg.h"

#include <array>
#include <string>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "ui/dialogs/options/ProxyServerText.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;
using NAdvOpt::JoinProxyServer;
using NAdvOpt::PortOrNone;
using NAdvOpt::PortText;
using NAdvOpt::ReadNumberText;
using NAdvOpt::SplitProxyServer;

namespace {

constexpr std::array kLinkLabels{CConnectionDlg::kProxyTypeLabel, CConnectionDlg::kHostLabel,
                                 CConnectionDlg::kPortLabel, CConnectionDlg::kUserNameLabel,
                                 CConnectionDlg::kPasswordLabel};
// Follow the proxy check box. The authentication check box is among them, as it means nothing
// without a proxy.
constexpr std::array kProxyControls{CConnectionDlg::kProxyType,      CConnectionDlg::kHost,
                                    CConnectionDlg::kProxyPort,      CConnectionDlg::kAuthentication,
                                    CConnectionDlg::kProxyTypeLabel, CConnectionDlg::kHostLabel,
                                    CConnectionDlg::kPortLabel};
// Need both check boxes, proxy and authentication.
constexpr std::array kAuthenticationControls{CConnectionDlg::kUserName, CConnectionDlg::kPassword,
                                             CConnectionDlg::kUserNameLabel, CConnectionDlg::kPasswordLabel};

// Texts the store takes at most of: the settings dialog's buffers of 260 characters with their terminator.
constexpr std::size_t kStoredTextLimit = 259;

// Cuts before converting, so the limit counts wide characters, not bytes: 300 Cyrillic letters
// become 259, which take 518 bytes in UTF-8.
std::string StoredText(const std::wstring& text) {
    return WideToUtf8(text.substr(0, kStoredTextLimit));
}

const std::array<CPageDlg::PolicyLock, 1>& PolicyLocks() {
    static const std::array<CPageDlg::PolicyLock, 1> locks{{{"UseOnlyTcp", {CConnectionDlg::kOnlyTcp}}}};
    return locks;
}

}  // namespace

CConnectionDlg::CConnectionDlg(const PageServices& services) : CPageDlgImpl<297>(services, kPageId) {}

bool CConnectionDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId) {
    using Map = MessageMap<CConnectionDlg>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CConnectionDlg::OnInitDialog),
        Map::OnCommand(kUseProxy, BN_CLICKED, &CConnectionDlg::OnProxySwitch),
        Map::OnCommand(kAuthentication, BN_CLICKED, &CConnectionDlg::OnProxySwitch),
        Map::OnCommand(kTls, BN_CLICKED, &CConnectionDlg::OnChanged),
        Map::OnCommand(kOnlyTcp, BN_CLICKED, &CConnectionDlg::OnChanged),
        Map::OnCommand(kNoUpnp, BN_CLICKED, &CConnectionDlg::OnChanged),
        Map::OnCommand(kListeningPort, EN_CHANGE, &CConnectionDlg::OnPortChange),
        Map::OnCommand(kProxyPort, EN_CHANGE, &CConnectionDlg::OnPortChange),
        Map::OnCommand(kListeningPort, EN_KILLFOCUS, &CConnectionDlg::OnPortKillFocus),
        Map::OnCommand(kProxyPort, EN_KILLFOCUS, &CConnectionDlg::OnPortKillFocus),
        Map::OnCommand(kHost, EN_CHANGE, &CConnectionDlg::OnChanged),
        Map::OnCommand(kUserName, EN_CHANGE, &CConnectionDlg::OnChanged),
        Map::OnCommand(kPassword, EN_CHANGE, &CConnectionDlg::OnChanged),
        Map::OnCommand(kProxyType, CBN_SELENDOK, &CConnectionDlg::OnChanged),
        Map::Chain<CPageDlg>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CConnectionDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::connectionPage);
    const CComboBox types(GetDlgItem(kProxyType));
    types.AddString(L"HTTP(S)");
    types.AddString(L"SOCKS5");
    // Gives the list a selection from the start. LoadProxy keeps it when the stored type matches
    // no entry, and ApplyProxy reads the selected entry's text.
    types.SetCurSel(0);
    for (const int id : kLinkLabels) {
        MakeLinkStatic(GetDlgItem(id));
    }
    // Five digits are enough for the highest port, 65535. These limits hold for typing, not for
    // texts set by the program.
    SendDlgItemMessage(kListeningPort, EM_LIMITTEXT, 5);
    SendDlgItemMessage(kProxyPort, EM_LIMITTEXT, 5);
    SendDlgItemMessage(kHost, EM_LIMITTEXT, 512);
    SendDlgItemMessage(kUserName, EM_LIMITTEXT, 128);
    SendDlgItemMessage(kPassword, EM_LIMITTEXT, 128);
    return 1;
}

// The store keeps the proxy's texts in UTF-8, which the boxes show as they are.
std::string CConnectionDlg::Utf8Text(int id) const {
    return StoredText(GetDlgItemText(id));
}

// The page edits the user's own proxy, not one chosen in its place elsewhere.
void CConnectionDlg::Load() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return;
    }
    settings->ClearProxyOverrideFlag();
    // The setting is stored as "disable" while the box says "use", so it is inverted here and
    // again in Apply.
    Check(kTls, !settings->GetDisableTls());
    Check(kOnlyTcp, settings->GetUseOnlyTcp());
    Check(kNoUpnp, settings->GetDisableUPnP());
    Check(kUseProxy, settings->GetProxyEnable());
    LoadProxy();
    // Both port members have to be set before ShowPorts, which writes them to the boxes; LoadProxy
    // has just set the proxy's.
    m_listeningPort = PortOrNone(settings->GetClientListeningPort());
    ShowPorts();
    // Setting a check box from code sends no BN_CLICKED, so the controls that depend on it are
    // updated by hand.
    EnableProxyControls();
    LockPolicySettings(PolicyLocks());
}

void CConnectionDlg::LoadProxy() {
    const auto settings = Client()->GetSettings();
    const std::wstring type = Utf8ToWide(settings->GetProxyType());
    const CComboBox types(GetDlgItem(kProxyType));
    // CB_FINDSTRING matches the beginning of an entry and ignores case, so a stored "http" selects
    // "HTTP(S)".
    if (const auto found =
            types.SendMessage(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(type.c_str()));
        found != CB_ERR) {
        types.SetCurSel(static_cast<int>(found));
    }
    const NAdvOpt::ProxyAddress proxy = SplitProxyServer(settings->GetProxyServer());
    SetDlgItemText(kHost, Utf8ToWide(proxy.host));
    m_proxyPort = proxy.port;
    // With authentication off the name and password boxes keep what they hold; ApplyProxy then
    // stores empty texts in their place.
    if (settings->GetProxyEnableAuth()) {
        Check(kAuthentication, true);
        SetDlgItemText(kUserName, Utf8ToWide(settings->GetProxyAuthUsername()));
        SetDlgItemText(kPassword, Utf8ToWide(settings->GetProxyAuthPassword()));
    } else {
        Check(kAuthentication, false);
    }
}

// Setting the text sends EN_CHANGE, which comes back into OnPortChange. The number read there
// equals the member, so showing the ports does not mark the page modified.
void CConnectionDlg::ShowPorts() {
    SetDlgItemText(kListeningPort, PortText(m_listeningPort));
    SetDlgItemText(kProxyPort, PortText(m_proxyPort));
}

void CConnectionDlg::EnableProxyControls() {
    const bool proxy = IsChecked(kUseProxy);
    for (const int id : kProxyControls) {
        EnableControl(id, proxy);
    }
    // With the proxy off the credentials are greyed even if authentication is ticked; with the
    // proxy on and authentication unticked, they alone are greyed.
    const bool authentication = proxy && IsChecked(kAuthentication);
    for (const int id : kAuthenticationControls) {
        EnableControl(id, authentication);
    }
}

bool CConnectionDlg::Apply() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return true;
    }
    // Holds the "disable" flag. The setting is read back after the write, so what counts as a
    // change is the value that the settings now report.
    const bool tlsBefore = settings->GetDisableTls();
    settings->SetDisableTls(!IsChecked(kTls));
    const bool tlsChanged = settings->GetDisableTls() != tlsBefore;
    bool changed = settings->SetUseOnlyTcp(IsChecked(kOnlyTcp));
    // The |= runs each setter whatever came before; a short-circuiting || would skip the remaining
    // writes after the first change.
    changed |= settings->SetDisableUPnP(IsChecked(kNoUpnp));
    changed |= ApplyProxy();
    changed |= settings->SetClientListeningPort(m_listeningPort);
    Reconnect(tlsChanged, changed);
    return true;
}

// The proxy's details matter to the connection only while it is on: a disabled proxy whose type, server or
// credentials change (a first Apply writes the list's type over an empty one) leaves the connection as it is.
bool CConnectionDlg::ApplyProxy() {
    // Keeps the on/off switch apart from the details. Editing the host of a proxy that stays off
    // returns false, editing it while the proxy is on returns true, and turning the proxy on or
    // off returns true by itself.
    const auto settings = Client()->GetSettings();
    const bool switched = settings->SetProxyEnable(IsChecked(kUseProxy));
    const CComboBox types(GetDlgItem(kProxyType));
    bool changed = settings->SetProxyType(StoredText(types.GetLBText(types.GetCurSel())));
    changed |= settings->SetProxyServer(JoinProxyServer(WideToUtf8(GetDlgItemText(kHost)), m_proxyPort));
    changed |= settings->SetProxyEnableAuth(IsChecked(kAuthentication));
    // Turning authentication off also wipes the stored name and password, as empty texts are
    // written for both.
    const bool authentication = settings->GetProxyEnableAuth();
    changed |= settings->SetProxyAuthUsername(authentication ? Utf8Text(kUserName) : std::string());
    changed |= settings->SetProxyAuthPassword(authentication ? Utf8Text(kPassword) : std::string());
    return switched || (changed && settings->GetProxyEnable());
}

// A TLS change while present signs in again with the current credentials; any other change has the connection
// rebuilt as if it were lost.
void CConnectionDlg::Reconnect(bool tlsChanged, bool changed) {
    // TLS is tested first, so when other settings changed with it there is still a single
    // reconnection. Both paths clear the override flag before touching the connection; with no
    // change, neither happens.
    const auto settings = Client()->GetSettings();
    if (tlsChanged) {
        settings->ClearProxyOverrideFlag();
        const int status = Client()->GetStatusCode();
        if (status != 0 && status != 1) {
            Client()->SignInAgain(L"", L"");
        } else {
            Client()->OnDisconnected(false);
        }
    } else if (changed) {
        settings->ClearProxyOverrideFlag();
        Client()->OnDisconnected(false);
    }
}

// The placeholder is a cue banner, seen while a port box is empty; the 1 keeps it visible when the
// box has the focus. It is read before the loop that hands it to the boxes.
void CConnectionDlg::Localise() {
    ApplyTexts(LNG::tables::connectionPage, "connection");
    m_placeholder = TextOf(SettingsSection("connection"), "port_auto", L"Auto");
    ShowPorts();
    for (const int id : {kListeningPort, kProxyPort}) {
        SendDlgItemMessage(id, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(m_placeholder.c_str()));
    }
    ReadLockText();
}

LRESULT CConnectionDlg::OnProxySwitch(WORD, WORD, HWND, bool&) {
    EnableProxyControls();
    NotifyModified();
    return 0;
}

LRESULT CConnectionDlg::OnChanged(WORD, WORD, HWND, bool&) {
    NotifyModified();
    return 0;
}

LRESULT CConnectionDlg::OnPortChange(WORD, WORD id, HWND, bool&) {
    // An id other than the listening port's is taken as the proxy's, so the map must send no
    // further control here. Typing 8080 passes through 8, 80 and 808, and the member follows at
    // each step.
    std::uint32_t& port = id == kListeningPort ? m_listeningPort : m_proxyPort;
    const std::uint32_t typed = ReadNumberText(GetDlgItemText(id));
    if (typed != port) {
        port = typed;
        NotifyModified();
    }
    return 0;
}

// Rewrites the box from the number once the user leaves it; doing so during typing would move the
// caret. The EN_CHANGE this causes finds the same number and stops there.
LRESULT CConnectionDlg::OnPortKillFocus(WORD, WORD id, HWND, bool&) {
    const std::uint32_t port = id == kListeningPort ? m_listeningPort : m_proxyPort;
    SetDlgItemText(id, PortText(port));
    return 0;
}
