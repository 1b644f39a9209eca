/*
 * Moves the page's settings between the client's user settings and the dialog's controls. Creating
 * the window fixes the gateway flag that Load and Apply both go by. Load fills the controls and
 * the remembered list positions, and then applies the policy locks. Edits only report that the
 * page was modified, and nothing reaches the settings before Apply. The update and unanswered-call
 * lists work by position: the index of an entry is the stored mode, so the order of their texts
 * must not change. Localise refills the lists in the current words and puts the remembered
 * selections back.
 */
#include "ui/dialogs/options/CInterfaceDlg.h"

#include <algorithm>
#include <array>

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/CaseFold.h"
#include "net/CNetworkDispatcher.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "session/CNetworkStatusUpdate.h"
#include "ui/dialogs/options/ProxyServerText.h"
#include "ui/kit/links/CLinkStatic.h"

namespace NAdvOpt {

using namespace plat;

namespace {

// Index of the third text given in FillUpdateModes, which is also the value stored for it.
constexpr int kUpdatesDisabled = 2;
// Index of the third text given in FillUnansweredModes. Only this mode shows the time-out list and
// stores a time-out.
constexpr int kBalancedMode = 2;
// Seconds, used where a time-out reads as 0, be it stored as 0 or missing because the list has no
// selection.
constexpr unsigned kDefaultTimeout = 15;
// Applied only when storing. Load caps a long time-out but leaves a short one as it is.
constexpr unsigned kShortestTimeout = 5;
constexpr unsigned kLongestTimeout = 600;

// Hidden in gateway mode, and neither loaded nor stored there: the last three stay out as well, since a box whose
// change is silently dropped would mislead.
constexpr std::array kGatewayHidden{
    CInterfaceDlg::kOutgoing, CInterfaceDlg::kIncoming, CInterfaceDlg::kAutoAway, CInterfaceDlg::kIdleLabel,
    CInterfaceDlg::kIdleBox,  CInterfaceDlg::kImages,   CInterfaceDlg::kAdHocs,   CInterfaceDlg::kOpenConversations};

// Pairs the name of a policy setting with the controls that belong to it. The table is built on
// the first call and lives until the program ends, so the returned reference stays valid.
const std::array<CPageDlg::PolicyLock, 7>& PolicyLocks() {
    static const std::array<CPageDlg::PolicyLock, 7> locks{{
        {"AutoUpdateMode", {CInterfaceDlg::kUpdates, CInterfaceDlg::kUpdatesLabel}},
        {"allowImageMessage", {CInterfaceDlg::kImages}},
        {"AutoawayEnabled", {CInterfaceDlg::kAutoAway}},
        {"Autoaway", {CInterfaceDlg::kIdleBox, CInterfaceDlg::kIdleLabel}},
        {"Language", {CInterfaceDlg::kLanguage, CInterfaceDlg::kLanguageLabel}},
        {"UnansweredCallsMode", {CInterfaceDlg::kUnanswered, CInterfaceDlg::kUnansweredLabel}},
        {"UnansweredBalancedMaxInterval", {CInterfaceDlg::kBalancedLabel, CInterfaceDlg::kBalanced}},
    }};
    return locks;
}

// Emptying a combo box also drops its selection, so the caller passes the one to restore. A
// selection of -1, as before the first Load, leaves the box with none.
void Fill(const CComboBox& box, std::initializer_list<std::wstring> texts, int selection) {
    box.ResetContent();
    for (const std::wstring& text : texts) {
        box.AddString(text.c_str());
    }
    box.SetCurSel(selection);
}

}  // namespace

CInterfaceDlg::CInterfaceDlg(const PageServices& services) : CPageDlgImpl<239>(services, kPageId) {}

bool CInterfaceDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         DWORD mapId) {
    using Map = MessageMap<CInterfaceDlg>;
    // Controls whose handler must do more than report a change have their own method, the rest
    // share OnChanged. The map is static because it is the same for any instance; the object is
    // passed to Process instead.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CInterfaceDlg::OnInitDialog),
        Map::OnCommand(kAutoAway, BN_CLICKED, &CInterfaceDlg::OnAutoAway),
        Map::OnCommand(kAutoLogin, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kOutgoing, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kIncoming, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kMultipleInstances, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kImages, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kOpenConversations, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kAdHocs, BN_CLICKED, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kIdleBox, EN_CHANGE, &CInterfaceDlg::OnChanged),
        Map::OnCommand(kLanguage, CBN_SELENDOK, &CInterfaceDlg::OnLanguage),
        Map::OnCommand(kUpdates, CBN_SELENDOK, &CInterfaceDlg::OnUpdates),
        Map::OnCommand(kUnanswered, CBN_SELENDOK, &CInterfaceDlg::OnUnanswered),
        Map::OnCommand(kBalanced, CBN_SELENDOK, &CInterfaceDlg::OnChanged),
        Map::Chain<CPageDlg>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CInterfaceDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::interfacePage);
    // Read once here, so that Load and Apply treat the same group of settings as skipped even if
    // the client's mode changes while the page is open.
    m_gateway = Client()->IsGatewayMode();
    FillIntervals();
    // Three characters allow at most 999 to be typed. The limit holds for typing only, not for
    // text set by the program, so a longer stored value would still be shown whole.
    SendDlgItemMessage(kIdleBox, EM_LIMITTEXT, 3);
    if (m_gateway) {
        for (const int id : kGatewayHidden) {
            GetDlgItem(id).ShowWindow(SW_HIDE);
        }
    }
    MakeLinkStatic(GetDlgItem(kIdleLabel));
    return 1;
}

void CInterfaceDlg::EnableIdleBox() {
    const bool on = IsChecked(kAutoAway);
    EnableControl(kIdleBox, on);
    EnableControl(kIdleLabel, on);
}

// Without settings the controls stay as they are. The order matters at the end: loading sets the
// enabled state of the idle box and its label, which are also in the policy table, so the locks
// come after it.
void CInterfaceDlg::Load() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return;
    }
    if (!m_gateway) {
        LoadGatewaySkipped();
    }
    Check(kMultipleInstances, settings->GetAllowMultipleInstances());
    Check(kAutoLogin, settings->GetAutoLogin());
    LoadLanguages();
    m_lastUpdates = settings->GetAutoUpdateMode();
    CComboBox(GetDlgItem(kUpdates)).SetCurSel(m_lastUpdates);
    LoadUnanswered();
    LockPolicySettings(PolicyLocks());
    // This overrides the stored mode: the list shows the disabled entry and is greyed. Since
    // m_lastUpdates changes as well, a later Apply stores 2 as the update mode.
    if (settings->IsAutoUpdateDisabled()) {
        m_lastUpdates = kUpdatesDisabled;
        CComboBox(GetDlgItem(kUpdates)).SetCurSel(m_lastUpdates);
        GetDlgItem(kUpdates).EnableWindow(false);
        GetDlgItem(kUpdatesLabel).EnableWindow(false);
    }
}

// The image and ad-hoc settings are kept as restrictions while the boxes show permissions, hence
// the negation here and again in ApplyGatewaySkipped. The caller has already checked that the
// settings exist.
void CInterfaceDlg::LoadGatewaySkipped() {
    const auto settings = Client()->GetSettings();
    Check(kIncoming, settings->GetNotifyIncoming());
    Check(kOutgoing, settings->GetNotifyOutgoing());
    Check(kImages, !settings->GetImagesRestricted());
    Check(kAdHocs, !settings->GetAdHocsRestricted());
    Check(kOpenConversations, settings->GetOpenConversations());
    Check(kAutoAway, settings->GetAutoawayEnabled());
    SetDlgItemText(kIdleBox, std::to_wstring(settings->GetAutoaway()));
    EnableIdleBox();
}

// Each entry carries the index of its language as item data, because languages without a code are
// left out and positions then differ. With languages 0, 1 and 2, of which 1 has no code, the two
// entries carry 0 and 2.
void CInterfaceDlg::LoadLanguages() {
    const auto language = Client()->GetLanguage();
    const CComboBox box(GetDlgItem(kLanguage));
    box.ResetContent();
    m_lastLanguage = -1;
    if (language) {
        language->EnsureLanguageList();
        std::wstring current = Client()->GetSettings()->GetLanguage();
        // An empty setting means that no language was chosen, so the default one is selected.
        if (current.empty()) {
            current = language->GetDefaultLanguage();
        }
        for (int i = 0; i < language->GetLanguageCount(); ++i) {
            const std::wstring code = language->GetLanguageCode(i);
            if (code.empty()) {
                continue;
            }
            const std::wstring name = language->GetLanguageName(i);
            const int entry = box.AddString((name.empty() ? code : name).c_str());
            box.SetItemData(entry, i);
            // The first match wins, and letter case is ignored. If nothing matches, m_lastLanguage
            // stays -1 and the box shows no selection.
            if (m_lastLanguage < 0 && IsEqualNoCase(code, current)) {
                m_lastLanguage = entry;
            }
        }
    }
    box.SetCurSel(m_lastLanguage);
    box.EnableWindow(box.GetCount() > 0);
}

void CInterfaceDlg::LoadUnanswered() {
    const auto settings = Client()->GetSettings();
    m_unansweredMode = settings->GetUnansweredCallsMode();
    CComboBox(GetDlgItem(kUnanswered)).SetCurSel(m_unansweredMode);
    // A stored 900 becomes 600 and a stored 0 becomes 15, while 45 stays 45.
    unsigned timeout = std::min(settings->GetUnansweredBalancedMaxInterval(), kLongestTimeout);
    if (timeout == 0) {
        timeout = kDefaultTimeout;
    }
    ShowBalanced();
    bool added = false;
    // The list box and m_intervals must stay parallel. A time-out that was not yet among the
    // intervals gets a row at the index Place returned, with its seconds as item data, and
    // FillIntervals later rebuilds the same rows from the values.
    const auto index = static_cast<int>(m_intervals.Place(timeout, added));
    const CComboBox box(GetDlgItem(kBalanced));
    if (added) {
        box.InsertString(index, IntervalText(timeout, m_words).c_str());
        box.SetItemData(index, static_cast<LPARAM>(timeout));
    }
    box.SetCurSel(index);
}

void CInterfaceDlg::ShowBalanced() {
    const int show = m_unansweredMode == kBalancedMode ? SW_SHOW : SW_HIDE;
    GetDlgItem(kBalanced).ShowWindow(show);
    GetDlgItem(kBalancedLabel).ShowWindow(show);
}

bool CInterfaceDlg::Apply() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return false;
    }
    if (!m_gateway) {
        ApplyGatewaySkipped();
    }
    settings->SetUnansweredCallsMode(m_unansweredMode);
    // In the other modes the stored time-out is left alone, so it is still there when the balanced
    // mode is chosen again.
    if (m_unansweredMode == kBalancedMode) {
        const CComboBox box(GetDlgItem(kBalanced));
        const int selected = box.GetCurSel();
        // No selection gives 0 and therefore 15 seconds; an entry of 3 seconds is raised to 5 by
        // the clamp below.
        auto timeout = selected < 0 ? 0u : static_cast<unsigned>(box.GetItemData(selected));
        if (timeout == 0) {
            timeout = kDefaultTimeout;
        }
        settings->SetUnansweredBalancedMaxInterval(std::clamp(timeout, kShortestTimeout, kLongestTimeout));
    }
    settings->SetAllowMultipleInstances(IsChecked(kMultipleInstances));
    settings->SetAutoLogin(IsChecked(kAutoLogin));
    ApplyLanguage();
    // A negative value means the list has no selection, and the stored mode is then kept.
    if (m_lastUpdates >= 0) {
        settings->SetAutoUpdateMode(m_lastUpdates);
    }
    return true;
}

// The service learns a changed image or ad-hoc capability at once from a status update with the own status
// unchanged.
void CInterfaceDlg::ApplyGatewaySkipped() {
    const auto settings = Client()->GetSettings();
    settings->SetNotifyIncoming(IsChecked(kIncoming));
    settings->SetNotifyOutgoing(IsChecked(kOutgoing));
    // The old restrictions must be read before the setters run, since the comparison below reads
    // the settings again to see whether either one really changed.
    const bool images = settings->GetImagesRestricted();
    const bool adHocs = settings->GetAdHocsRestricted();
    settings->SetImagesRestricted(!IsChecked(kImages));
    settings->SetAdHocsRestricted(!IsChecked(kAdHocs));
    settings->SetOpenConversations(IsChecked(kOpenConversations));
    settings->SetAutoawayEnabled(IsChecked(kAutoAway));
    settings->SetAutoaway(static_cast<std::uint32_t>(ReadNumberText(GetDlgItemText(kIdleBox))));
    const bool capabilitiesChanged =
        images != settings->GetImagesRestricted() || adHocs != settings->GetAdHocsRestricted();
    // A status update is of use only in a signed-in session. The own record is fetched and sent
    // back as it is, through the dispatcher's job queue, and without a dispatcher nothing is sent.
    if (capabilitiesChanged && Client()->GetSessionState() == SessionState::SignedIn) {
        CStatusRecord own;
        Client()->GetOwnStatusRecord(own);
        if (const auto dispatcher = Client()->GetDispatcher()) {
            dispatcher->AddJob(std::make_shared<CNetworkStatusUpdate>(Client(), Client()->GetSocketDispatcher(), own));
        }
    }
}

// The box's item data leads back to the language's index and so to its code. Without a selection
// or a language object an empty code is stored, which LoadLanguages takes as the default language.
void CInterfaceDlg::ApplyLanguage() {
    const auto language = Client()->GetLanguage();
    const CComboBox box(GetDlgItem(kLanguage));
    const int selected = box.GetCurSel();
    std::wstring code;
    if (language && selected >= 0) {
        code = language->GetLanguageCode(static_cast<int>(box.GetItemData(selected)));
    }
    Client()->GetSettings()->SetLanguage(code);
}

// The interval words are read before FillIntervals because it builds its texts from them. The two
// mode lists take their selection from the members, so a change of language keeps choices not yet
// applied.
void CInterfaceDlg::Localise() {
    ApplyTexts(LNG::tables::interfacePage, "interface");
    const auto texts = SettingsSection("interface");
    m_words.defaultWord = TextOf(texts, "def", L"default");
    FillUpdateModes();
    FillUnansweredModes();
    const auto language = Client()->GetLanguage();
    const auto recents = language ? language->GetSection("recents") : nullptr;
    m_words.seconds = TextOf(recents, "timesecs", L"seconds");
    m_words.minute = TextOf(recents, "time1", L"minute");
    m_words.minutes = TextOf(recents, "time2", L"minutes");
    FillIntervals();
    ReadLockText();
}

void CInterfaceDlg::FillUpdateModes() {
    const auto texts = SettingsSection("interface");
    Fill(CComboBox(GetDlgItem(kUpdates)),
         {TextOf(texts, "update_auto", L"Download automatically"), TextOf(texts, "update_notify", L"Notify only"),
          TextOf(texts, "update_disabled", L"Disabled")},
         m_lastUpdates);
}

void CInterfaceDlg::FillUnansweredModes() {
    const auto texts = SettingsSection("interface");
    Fill(CComboBox(GetDlgItem(kUnanswered)),
         {TextOf(texts, "unansw_none", L"Disabled"), TextOf(texts, "unansw_strict", L"Strict"),
          TextOf(texts, "unansw_balanced", L"Balanced")},
         m_unansweredMode);
}

// The time-out list in the current words, keeping its selection.
void CInterfaceDlg::FillIntervals() {
    // The selection is kept by index, which stays right because the values and their order are the
    // same before and after. On the first call the box is empty and the index is -1.
    const CComboBox box(GetDlgItem(kBalanced));
    const int selected = box.GetCurSel();
    box.ResetContent();
    for (const unsigned seconds : m_intervals.Values()) {
        const int entry = box.AddString(IntervalText(seconds, m_words).c_str());
        box.SetItemData(entry, static_cast<LPARAM>(seconds));
    }
    box.SetCurSel(selected);
}

LRESULT CInterfaceDlg::OnChanged(WORD, WORD, HWND, bool&) {
    NotifyModified();
    return 0;
}

LRESULT CInterfaceDlg::OnAutoAway(WORD, WORD, HWND, bool&) {
    NotifyModified();
    EnableIdleBox();
    return 0;
}

// Picking the entry that is already selected also sends this notification, so the comparison keeps
// it from marking the page as modified. ApplyLanguage reads the box itself; m_lastLanguage serves
// only this comparison.
LRESULT CInterfaceDlg::OnLanguage(WORD, WORD, HWND, bool&) {
    const int selected = CComboBox(GetDlgItem(kLanguage)).GetCurSel();
    if (selected != m_lastLanguage) {
        m_lastLanguage = selected;
        NotifyModified();
    }
    return 0;
}

// Unlike the language, the remembered value is what Apply stores, so it must follow the box.
LRESULT CInterfaceDlg::OnUpdates(WORD, WORD, HWND, bool&) {
    const int selected = CComboBox(GetDlgItem(kUpdates)).GetCurSel();
    if (selected != m_lastUpdates) {
        m_lastUpdates = selected;
        NotifyModified();
    }
    return 0;
}

// The time-out list appears or vanishes at once with the mode, before anything is stored.
LRESULT CInterfaceDlg::OnUnanswered(WORD, WORD, HWND, bool&) {
    const int selected = CComboBox(GetDlgItem(kUnanswered)).GetCurSel();
    if (selected != m_unansweredMode) {
        m_unansweredMode = selected;
        NotifyModified();
    }
    ShowBalanced();
    return 0;
}

}  // namespace NAdvOpt
