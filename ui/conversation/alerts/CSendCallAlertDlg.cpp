/*
 * Asks for the text of a call alert and, for a channel, for the level it is sent at. Opening the
 * dialog fills in the texts, sets up or hides the level choice and then anchors the controls. OK
 * stores the level and the text in members before the dialog ends, so the caller can read them
 * afterwards; Cancel ends it without touching them. An edit flag, set by the message box's change
 * notification, decides whether a text is stored.
 */
#include "ui/conversation/alerts/CSendCallAlertDlg.h"

#include "contacts/CItem.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/kit/dialogs/WindowPlacement.h"

using namespace plat;

namespace {

constexpr int kPrompt = 1107;
constexpr int kMessageBox = 1041;
constexpr int kLevelCaption = 1353;
constexpr int kLevelChoice = 1317;
constexpr int kBellIcon = 13;
constexpr WPARAM kMaximumLength = 512;

}  // namespace

// The base class is initialised before the member, so the icon test reads the recipient before it
// is moved from.
CSendCallAlertDlg::CSendCallAlertDlg(CClient* client, HWND iconSource, std::shared_ptr<BUDDY_::CItem> recipient)
    : CSmallIconDlg<323>(recipient ? kBellIcon : 0, client, iconSource), m_recipient(std::move(recipient)) {}

bool CSendCallAlertDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                             DWORD mapId) {
    using Map = MessageMap<CSendCallAlertDlg>;
    static const Map map = {
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(kMessageBox, EN_CHANGE, &CSendCallAlertDlg::OnTextChanged),
        Map::OnCommand(IDOK, &CSendCallAlertDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CSendCallAlertDlg::OnCancel),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

bool CSendCallAlertDlg::IsChannel() const {
    // A missing recipient counts as no channel, so the level choice is hidden for it.
    return m_recipient && m_recipient->IsMultiUser();
}

HWND CSendCallAlertDlg::OnInitDialog() {
    LoadBrandingIcons(GetDlgItem(kPrompt));
    SetTexts();
    SetUpLevelChoice();
    // Anchoring comes last, because setting up the level choice may have enlarged the message box.
    AnchorControls();
    return GetDlgItem(kMessageBox);
}

void CSendCallAlertDlg::SetTexts() {
    const conversation::SectionTexts texts(Client(), "send_call_alert");
    SetWindowText(texts.Text("title", L"Send call alert"));
    std::wstring prompt = texts.Text("caption", L"Please enter message for $s");
    // The 2 is the length of "$s": for a recipient shown as Ann, the built-in prompt becomes
    // "Please enter message for Ann". Only the first place is filled, a prompt without one stays
    // as it is, and a missing recipient leaves the name empty.
    if (const auto at = prompt.find(L"$s"); at != std::wstring::npos) {
        prompt.replace(at, 2, m_recipient ? m_recipient->GetDisplayName() : std::wstring());
    }
    const CWindow promptControl = GetDlgItem(kPrompt);
    promptControl.SetWindowText(prompt);
    promptControl.SetFont(BoldFont());

    const CWindow box = GetDlgItem(kMessageBox);
    // The limit applies to what the user enters; an edit control does not shorten a text set by
    // the program.
    box.SendMessage(EM_LIMITTEXT, kMaximumLength);
    box.SetWindowText(texts.Text("default", L"Orvan me now!"));
    // Selecting from 0 to -1 marks the whole text, so the first key typed replaces the default.
    box.SendMessage(EM_SETSEL, 0, -1);

    const conversation::SectionTexts buttons(Client(), "buttons");
    for (const auto& [id, key] : {std::pair{IDOK, "ok"}, std::pair{IDCANCEL, "cancel"}}) {
        // An empty text leaves the label that the dialog template gave the button.
        if (const std::wstring text = buttons.Text(key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
}

void CSendCallAlertDlg::SetUpLevelChoice() {
    const CComboBox choice(GetDlgItem(kLevelChoice));
    if (IsChannel()) {
        const conversation::SectionTexts texts(Client(), "send_call_alert");
        SetDlgItemText(kLevelCaption, texts.Text("level_caption"));
        // The order of these two entries is a contract with OnOk, which reads index 1 as
        // kLevelAll. Index 0 is preselected below.
        choice.AddString(texts.Text("level_connected_mesh").c_str());
        choice.AddString(texts.Text("level_all_mesh").c_str());
        choice.SetCurSel(0);
        return;
    }
    // Without a channel the box grows down over the hidden choice. With a box from 40 to 100 and a
    // choice ending at 130, the new height is 130 - 40 = 90. Both rectangles are in the parent's
    // coordinates, which MoveWindow expects for a child.
    GetDlgItem(kLevelCaption).ShowWindow(SW_HIDE);
    choice.ShowWindow(SW_HIDE);
    const CWindow box = GetDlgItem(kMessageBox);
    const RECT boxRect = kit::RectInParent(box, m_hWnd);
    const RECT choiceRect = kit::RectInParent(choice, m_hWnd);
    box.MoveWindow(boxRect.left, boxRect.top, boxRect.right - boxRect.left, choiceRect.bottom - boxRect.top);
}

// The texts and the choice follow the width; OK and Cancel keep to the bottom right.
void CSendCallAlertDlg::AnchorControls() {
    CControlPositioner& positioner = Positioner();
    positioner.Attach(m_hWnd);
    for (const int id : {kPrompt, kMessageBox, kLevelCaption, kLevelChoice}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    }
    for (const int id : {IDOK, IDCANCEL}) {
        const HWND button = GetDlgItem(id);
        positioner.SetHorizontalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
        positioner.SetVerticalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
}

LRESULT CSendCallAlertDlg::OnTextChanged(WORD, WORD, HWND, bool&) {
    m_edited = true;
    return 0;
}

LRESULT CSendCallAlertDlg::OnOk(WORD, WORD, HWND, bool&) {
    // Anything but index 1, including -1 for no selection, gives kLevelConnected; a recipient that
    // is no channel gets 0.
    m_level = IsChannel() ? (CComboBox(GetDlgItem(kLevelChoice)).GetCurSel() == 1 ? kLevelAll : kLevelConnected) : 0;
    // An empty result tells the caller that no edit was noted. The text is read before EndDialog,
    // while the control still exists.
    m_resultText.clear();
    if (m_edited) {
        m_resultText = GetDlgItemText(kMessageBox);
    }
    EndDialog(IDOK);
    return 0;
}

LRESULT CSendCallAlertDlg::OnCancel(WORD, WORD, HWND, bool&) {
    // The level and the text are not set on this path, so the caller has to look at the IDCANCEL
    // result first.
    EndDialog(IDCANCEL);
    return 0;
}
