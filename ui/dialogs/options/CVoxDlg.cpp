/*
 * Edits the voice activation settings: the switch, two thresholds, two times and whether the
 * contact is saved. Load copies the settings into members and controls, and the handlers keep the
 * two in step while the user edits. Throughout, the de-activation threshold is held at or below
 * the activation threshold. Apply writes the settings back and resets voice activation only when
 * the switch, a threshold or a time differs from what was stored.
 */
#include "ui/dialogs/options/CVoxDlg.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <array>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/wrappers/CTrackBarCtrl.h"
#include "platform/ui/WindowTree.h"
#include "ui/dialogs/options/ProxyServerText.h"

using namespace plat;

namespace {

// Lower end of both threshold trackbars; the upper end is 0.
constexpr int kLowestThreshold = -80;
constexpr std::uint32_t kLongestTime = 2000;
constexpr int kTimeStep = 100;
// Caps both the threshold texts and the text read from a time box, in characters.
constexpr std::size_t kTextLimit = 31;

// What voice activation being off disables; the switch itself and the up-downs stay as they are.
constexpr std::array kFollowers{CVoxDlg::kTrigger,           CVoxDlg::kRelaxation,      CVoxDlg::kActivation,
                                CVoxDlg::kDeactivation,      CVoxDlg::kActivationLabel, CVoxDlg::kDeactivationLabel,
                                CVoxDlg::kTriggerLabel,      CVoxDlg::kRelaxationLabel, CVoxDlg::kActivationValue,
                                CVoxDlg::kDeactivationValue, CVoxDlg::kSaveContact};

// A level of -40 with the unit dB gives "-40 dB"; a long translated unit is cut at the limit.
std::wstring ThresholdText(int level, const std::wstring& unit) {
    return fmt::sprintf(L"%i %s", level, unit).substr(0, kTextLimit);
}

}  // namespace

CVoxDlg::CVoxDlg(const PageServices& services) : CPageDlgImpl<311>(services, kPageId) {}

bool CVoxDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                   DWORD mapId) {
    using Map = MessageMap<CVoxDlg>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CVoxDlg::OnInitDialog),
        Map::OnMessage(WM_HSCROLL, &CVoxDlg::OnHScroll),
        Map::OnCommand(kHandsfree, BN_CLICKED, &CVoxDlg::OnHandsfree),
        Map::OnCommand(kSaveContact, BN_CLICKED, &CVoxDlg::OnChanged),
        Map::OnCommand(kTrigger, EN_KILLFOCUS, &CVoxDlg::OnTimeKillFocus),
        Map::OnCommand(kRelaxation, EN_KILLFOCUS, &CVoxDlg::OnTimeKillFocus),
        Map::OnNotify(kTriggerStep, UDN_DELTAPOS, &CVoxDlg::OnTimeStep),
        Map::OnNotify(kRelaxationStep, UDN_DELTAPOS, &CVoxDlg::OnTimeStep),
        Map::Chain<CPageDlg>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CVoxDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::voxPage);
    m_gateway = Client()->IsGatewayMode();
    // In gateway mode the box for saving the contact is hidden, though Load and Apply still handle
    // its state.
    if (m_gateway) {
        GetDlgItem(kSaveContact).ShowWindow(SW_HIDE);
    }
    for (const int id : {kActivation, kDeactivation}) {
        CTrackBarCtrl(GetDlgItem(id)).SetRange(kLowestThreshold, 0, true);
    }
    for (const int id : {kTriggerStep, kRelaxationStep}) {
        SendDlgItemMessage(id, UDM_SETRANGE32, 0, static_cast<LPARAM>(kLongestTime));
    }
    return 1;
}

void CVoxDlg::Load() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return;
    }
    m_activation = settings->GetVoxActivationThreshold();
    // Stored thresholds may break the rule between the two: with -40 for activation and -30 for
    // de-activation, -40 is used for both. Apply then finds -30 in the settings, counts it as a
    // change and writes -40.
    m_deactivation = std::min(settings->GetVoxDeactivationThreshold(), m_activation);
    m_triggerTime = settings->GetVoxTriggerTime();
    m_relaxationTime = settings->GetVoxRelaxationTime();
    CTrackBarCtrl(GetDlgItem(kActivation)).SetPos(m_activation);
    CTrackBarCtrl(GetDlgItem(kDeactivation)).SetPos(m_deactivation);
    SetDlgItemText(kTrigger, std::to_wstring(m_triggerTime));
    SetDlgItemText(kRelaxation, std::to_wstring(m_relaxationTime));
    ShowThresholds();
    Check(kSaveContact, settings->GetSaveVoxState());
    Check(kHandsfree, settings->GetVoxEnabled());
    NotifyVoxHandsfree(settings->GetVoxEnabled());
}

void CVoxDlg::ShowThresholds() {
    SetDlgItemText(kActivationValue, ThresholdText(m_activation, m_unit));
    SetDlgItemText(kDeactivationValue, ThresholdText(m_deactivation, m_unit));
}

// Greys out or enables the controls that matter only while voice activation is on; their values
// are kept.
void CVoxDlg::OnVoxHandsfreeChanged(bool enabled) {
    for (const int id : kFollowers) {
        EnableControl(id, enabled);
    }
}

LRESULT CVoxDlg::OnHScroll(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // Both trackbars send the same message, so the sender's control id tells them apart; scrolling
    // from any other control is passed on.
    const int id = plat::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    if (id == kActivation) {
        OnActivationMoved();
    } else if (id == kDeactivation) {
        OnDeactivationMoved();
    } else {
        handled = false;
    }
    return 0;
}

// The de-activation threshold follows the activation threshold down.
void CVoxDlg::OnActivationMoved() {
    const int position = CTrackBarCtrl(GetDlgItem(kActivation)).GetPos();
    // Scroll messages can arrive without the position having changed, and those must not mark the
    // page as modified.
    if (position == m_activation) {
        return;
    }
    m_activation = position;
    // Moving activation from -30 to -50 with de-activation at -40 pulls de-activation to -50 as
    // well. Moving it up leaves de-activation where it is.
    if (m_activation < m_deactivation) {
        m_deactivation = m_activation;
        CTrackBarCtrl(GetDlgItem(kDeactivation)).SetPos(m_deactivation);
    }
    ShowThresholds();
    NotifyModified();
}

// The de-activation trackbar stops at the activation threshold.
void CVoxDlg::OnDeactivationMoved() {
    const CTrackBarCtrl slider(GetDlgItem(kDeactivation));
    int position = slider.GetPos();
    // With activation at -50, dragging de-activation to -20 puts the thumb back at -50. If -50 was
    // already held, the next test returns without marking the page as modified.
    if (position > m_activation) {
        position = m_activation;
        slider.SetPos(position);
    }
    if (position == m_deactivation) {
        return;
    }
    m_deactivation = position;
    ShowThresholds();
    NotifyModified();
}

// Gives a reference, so ReadTime can both compare and set the member; any box other than the
// trigger box means the relaxation time.
std::uint32_t& CVoxDlg::TimeOf(int box) {
    return box == kTrigger ? m_triggerTime : m_relaxationTime;
}

// A number typed beyond 2000, however long, is held at 2000.
void CVoxDlg::ReadTime(int box) {
    const std::wstring text = GetDlgItemText(box).substr(0, kTextLimit);
    const std::uint32_t time = std::min(NAdvOpt::ReadNumberText(text), kLongestTime);
    const std::wstring shown = std::to_wstring(time);
    // The box is rewritten when its text is not the plain form of the number held, so the user
    // sees what will be stored. This alone does not mark the page as modified; only a different
    // time does.
    if (shown != text) {
        SetDlgItemText(box, shown);
    }
    if (time != TimeOf(box)) {
        TimeOf(box) = time;
        NotifyModified();
    }
}

LRESULT CVoxDlg::OnTimeKillFocus(WORD, WORD id, HWND, bool&) {
    ReadTime(id);
    return 0;
}

LRESULT CVoxDlg::OnTimeStep(int id, NMHDR* header, bool&) {
    const int box = id == kTriggerStep ? kTrigger : kRelaxation;
    const auto& step = *reinterpret_cast<const NMUPDOWN*>(header);
    const std::wstring text = GetDlgItemText(box);
    // Starts from the text in the box, which may be newer than the member while the user is
    // typing. Signed 64-bit arithmetic lets a step fall below zero before it is clamped: 50 less
    // 100 gives -50 and is held at 0, and 1950 plus 100 is held at 2000.
    const auto current = static_cast<std::int64_t>(std::min(NAdvOpt::ReadNumberText(text), kLongestTime));
    const std::int64_t next =
        std::clamp<std::int64_t>(current + (step.iDelta > 0 ? kTimeStep : -kTimeStep), 0, kLongestTime);
    if (std::to_wstring(next) != text) {
        SetDlgItemText(box, std::to_wstring(next));
        // Setting the text does not move the focus, so the time is read here rather than when the
        // box loses the focus.
        ReadTime(box);
    }
    return 0;
}

LRESULT CVoxDlg::OnHandsfree(WORD, WORD, HWND, bool&) {
    NotifyModified();
    // The new state is announced at once, before Apply, while the setting itself is written only
    // by Apply.
    NotifyVoxHandsfree(IsChecked(kHandsfree));
    return 0;
}

LRESULT CVoxDlg::OnChanged(WORD, WORD, HWND, bool&) {
    NotifyModified();
    return 0;
}

bool CVoxDlg::Apply() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return true;
    }
    // The old state is taken before the switch is written, as the comparison further down could no
    // longer see a change.
    const bool enabledBefore = settings->GetVoxEnabled();
    settings->SetVoxEnabled(IsChecked(kHandsfree));
    const bool saveContact = IsChecked(kSaveContact);
    settings->SetSaveVoxState(saveContact);
    // Turning the saving off also clears the contact already stored.
    if (!saveContact) {
        settings->SetVoxContact(std::string());
    }
    // A time box may still have the focus, with its text not yet read, so both are read before the
    // members are compared and stored.
    ReadTime(kTrigger);
    ReadTime(kRelaxation);
    // This has to come before the setters below, which would make the settings equal to the
    // members. The choice to save the contact is left out, so changing it alone causes no reset.
    const bool changed =
        settings->GetVoxEnabled() != enabledBefore || settings->GetVoxActivationThreshold() != m_activation ||
        settings->GetVoxDeactivationThreshold() != m_deactivation || settings->GetVoxTriggerTime() != m_triggerTime ||
        settings->GetVoxRelaxationTime() != m_relaxationTime;
    settings->SetVoxActivationThreshold(m_activation);
    settings->SetVoxDeactivationThreshold(m_deactivation);
    settings->SetVoxTriggerTime(m_triggerTime);
    settings->SetVoxRelaxationTime(m_relaxationTime);
    if (changed) {
        Client()->ResetVox();
    }
    return true;
}

void CVoxDlg::Localise() {
    ApplyTexts(LNG::tables::voxPage, "vox");
    SetDlgItemText(kHandsfree, TextOf(SettingsSection("control"), "vox", L"Enable VOX for Handsfree"));
    // The unit is part of the threshold texts, so both are written again once it has been
    // translated.
    m_unit = TextOf(SettingsSection("vox"), "decibel", L"dB");
    ShowThresholds();
}
