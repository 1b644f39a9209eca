/*
 * Runs a resizable modal dialog from an in-memory template and keeps the typed text as UTF-8 for
 * the caller. Initialisation settles the caption and texts, registers how the controls follow the
 * window, and records the opening rectangle that later sets the smallest size. Resizing then goes
 * through the positioner, which has to be attached by that time. The client, its servers and its
 * language may each be null, and the dialog then falls back to an empty name or the texts it
 * already has.
 */
#include "ui/dialogs/report/CReportDlg.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/OpenUrl.h"
#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kPrompt = 1111;
constexpr int kDescription = 1110;
constexpr WPARAM kMostCharacters = 0xFFFF;

}  // namespace

CReportDlg::CReportDlg(CClient* client, HWND iconSource) : m_client(client), m_iconSource(iconSource) {}

INT_PTR CReportDlg::DoModal(HWND owner) {
    return m_template.IsValid() ? DoModalIndirect(m_template.Get(), owner) : -1;
}

bool CReportDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) {
    using Map = MessageMap<CReportDlg>;
    // Built once, on the first message, and shared by later instances: it holds member pointers,
    // and the object itself is passed to Process.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CReportDlg::OnInitDialog),
        Map::OnMessage(WM_GETMINMAXINFO, &CReportDlg::OnGetMinMaxInfo),
        Map::OnMessage(WM_SIZE, &CReportDlg::OnSize),
        Map::OnMessage(UM_LINK_ACTIVATED, &CReportDlg::OnLinkClicked),
        Map::OnCommand(IDOK, &CReportDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CReportDlg::OnCancel),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

bool CReportDlg::PreTranslateMessage(MSG* msg) {
    // IsDialogMessage gives the dialog its Tab, Enter and Escape handling; true means the message
    // was consumed. Without a live window the message passes on untouched.
    return m_hWnd && plat::IsWindow(m_hWnd) && IsDialogMessage(m_hWnd, msg);
}

LRESULT CReportDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    const auto servers = m_client ? m_client->GetServers() : nullptr;
    // The title is read before ApplyTexts can overwrite it, so that m_caption remains usable as
    // the fallback title. Without servers "%name%" is replaced by nothing.
    m_caption = ReplaceAll(GetWindowText(), L"%name%", servers ? servers->GetShortName() : std::wstring());
    ApplyTexts();
    kit::CopyWindowIcons(m_hWnd, m_iconSource);
    AnchorControls();
    // Only the width and height of this rectangle are used, so centring the window afterwards does
    // not make it stale.
    GetWindowRect(&m_initialRect);
    SendDlgItemMessage(kDescription, EM_LIMITTEXT, kMostCharacters, 0);
    // Returning 0 from WM_INITDIALOG below keeps this focus; a nonzero value would let the dialog
    // manager choose the control itself.
    plat::SetFocus(GetDlgItem(kDescription));
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    kit::CentreWindow(m_hWnd, owner && plat::IsWindowVisible(owner) ? owner : nullptr);
    return 0;
}

void CReportDlg::ApplyTexts() {
    const auto language = m_client ? m_client->GetLanguage() : nullptr;
    if (!language) {
        SetWindowText(m_caption);
        return;
    }
    language->ReplaceNameInDialogTexts(m_hWnd, LNG::tables::reportDialog);
    const auto section = language->GetSection("report_problem");
    language->ApplyDialogTexts(m_hWnd, LNG::tables::reportDialog, *section);
    const std::wstring title = section->GetText("title");
    SetWindowText(title.empty() ? m_caption : title);
    if (const std::wstring cancel = language->GetSection("buttons")->GetText("cancel"); !cancel.empty()) {
        SetDlgItemText(IDCANCEL, cancel);
    }
}

// The edit box ties its near edges to the near side and its far edges to the far side, so it takes
// up the growth in both directions. The buttons tie both edges to the far side and so move without
// changing size.
void CReportDlg::AnchorControls() {
    m_positioner.Attach(m_hWnd);
    using P = CControlPositioner;
    m_positioner.SetHorizontalAnchor(GetDlgItem(kPrompt), P::kFollowNear, P::kFollowFar);
    m_positioner.SetHorizontalAnchor(GetDlgItem(kDescription), P::kFollowNear, P::kFollowFar);
    m_positioner.SetVerticalAnchor(GetDlgItem(kDescription), P::kFollowNear, P::kFollowFar);
    for (const int id : {IDOK, IDCANCEL}) {
        m_positioner.SetHorizontalAnchor(GetDlgItem(id), P::kFollowFar, P::kFollowFar);
        m_positioner.SetVerticalAnchor(GetDlgItem(id), P::kFollowFar, P::kFollowFar);
    }
}

LRESULT CReportDlg::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // Windows can send this message before WM_INITDIALOG, while the rectangle is still all zeros.
    // Equal left and right edges mark that state, and the default handling applies.
    if (m_initialRect.right == m_initialRect.left) {
        handled = false;
        return 0;
    }
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // A dialog that opened from (100, 100) to (500, 400) gets a minimum of 400 by 300.
    info->ptMinTrackSize = {m_initialRect.right - m_initialRect.left, m_initialRect.bottom - m_initialRect.top};
    return 0;
}

// The whole window repaints on every size, as the edit box and the buttons move over what was drawn before.
LRESULT CReportDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    RECT client;
    GetClientRect(&client);
    m_positioner.Resize(client);
    InvalidateRect(m_hWnd, nullptr, true);
    return 0;
}

LRESULT CReportDlg::OnLinkClicked(UINT, WPARAM wParam, LPARAM, bool&) {
    if (const auto* target = reinterpret_cast<const wchar_t*>(wParam)) {
        OpenUrl(target);
    }
    return 0;
}

LRESULT CReportDlg::OnOk(WORD, WORD, HWND, bool&) {
    // The text is copied while the edit box still exists, since the caller asks for it after the
    // dialog has ended. OnCancel leaves m_description as it was.
    m_description = WideToUtf8(GetDlgItemText(kDescription));
    EndDialog(IDOK);
    return 0;
}

LRESULT CReportDlg::OnCancel(WORD, WORD, HWND, bool&) {
    EndDialog(IDCANCEL);
    return 0;
}
