/*
 * Runs the dialog in which the user edits the message of one status. The work happens in
 * OnInitDialog(), which places the picture, fills in the texts, loads the message into the edit
 * box and sets how the controls follow a resize. Translated texts come from the client's language
 * sections, and where one is missing the dialog keeps a fallback, so it also works without a
 * client. The caller's string is held by reference and written in OnOk() alone.
 */
#include "ui/shell/status/CStatusDlg.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/shell/status/CStatusBar.h"

using namespace plat;

CStatusDlg::CStatusDlg(CClient* client, int icon, int statusCode, std::wstring& message)
    : CSmallIconDlg<319>(icon, client, nullptr), m_statusCode(statusCode), m_message(message) {}

bool CStatusDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) {
    using Map = MessageMap<CStatusDlg>;
    // Built once and shared by all instances; the dialog comes in through *this at each call, so
    // no entry may hold state of one dialog.
    static const Map map = {
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(IDOK, &CStatusDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CStatusDlg::OnCancel),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// The client, its language and the section may each be missing; all three cases give an empty
// string, which the callers read as "use the fallback".
std::wstring CStatusDlg::Text(const char* section, const char* key) const {
    const auto language = Client() ? Client()->GetLanguage() : nullptr;
    const auto texts = language ? language->GetSection(section) : nullptr;
    return texts ? texts->GetText(key) : std::wstring();
}

HWND CStatusDlg::OnInitDialog() {
    LoadPicture();
    ShowTexts();
    const CWindow edit = GetDlgItem(kMessage);
    edit.SetWindowText(m_message);
    // The limit applies to what the user types, not to text already in the box, so a longer
    // message passed in is still shown whole.
    edit.SendMessage(EM_LIMITTEXT, CStatusBar::kMaxMessage);
    edit.SendMessage(EM_SETSEL, 0, -1);
    AnchorControls();
    return edit;
}

// The large contact picture strip, in square frames, where the template's picture stands.
void CStatusDlg::LoadPicture() {
    const auto customization = Client() ? Client()->GetCustomization() : nullptr;
    // Without a customization or a bitmap the strip's position is left alone.
    if (customization && IconStrip().SetBitmap(customization->LoadBuddyLargeImage(CLR_NONE))) {
        const RECT picture = kit::RectInParent(GetDlgItem(kPicture), m_hWnd);
        SetIconPosition(picture.left, picture.top);
    }
}

void CStatusDlg::ShowTexts() {
    const std::wstring title = Text("change_status_message", "title");
    SetWindowText(title.empty() ? Caption() : title);
    const CWindow label = GetDlgItem(kLabel);
    std::wstring caption = Text("change_status_message", "caption");
    if (caption.empty()) {
        caption = label.GetWindowText();
    }
    // Searched after the fallback, so the marker also works in the template's own label. With the
    // status name "Away", "Message for $s:" becomes "Message for Away:"; without a client the
    // marker is simply removed.
    if (const auto at = caption.find(L"$s"); at != std::wstring::npos) {
        caption.replace(at, 2, Client() ? Client()->GetStatusName(m_statusCode) : std::wstring());
    }
    label.SetWindowText(caption);
    for (const auto& [id, key] : {std::pair{IDOK, "ok"}, std::pair{IDCANCEL, "cancel"}}) {
        if (const std::wstring text = Text("buttons", key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
}

// The label and the edit stretch with the width; the buttons keep to the right and the bottom.
void CStatusDlg::AnchorControls() {
    CControlPositioner& positioner = Positioner();
    positioner.Attach(m_hWnd);
    for (const int id : {kLabel, kMessage}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), CControlPositioner::kFollowNear, CControlPositioner::kFollowFar);
    }
    positioner.SetHorizontalAnchor(GetDlgItem(kPicture), CControlPositioner::kFollowNear,
                                   CControlPositioner::kFollowNear);
    for (const int id : {IDOK, IDCANCEL}) {
        const HWND button = GetDlgItem(id);
        // Both edges follow the far side, so the button moves without changing its size.
        positioner.SetHorizontalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
        positioner.SetVerticalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
}

LRESULT CStatusDlg::OnOk(WORD, WORD, HWND, bool&) {
    // Read before EndDialog(), so the caller finds the new text as soon as the modal call returns.
    m_message = GetDlgItem(kMessage).GetWindowText();
    EndDialog(IDOK);
    return 0;
}

LRESULT CStatusDlg::OnCancel(WORD, WORD, HWND, bool&) {
    EndDialog(IDCANCEL);
    return 0;
}
