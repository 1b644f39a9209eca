/*
 * Runs the update offer, whose wording and buttons depend on whether the installer must be
 * downloaded first. OnInitDialog fills in the texts before it lays the dialog out, and ApplyTexts
 * reads m_download to label the OK button and to reveal Skip. Each button ends the dialog with its
 * own command id, which the caller reads as the answer.
 */
#include "ui/dialogs/notices/CUpdateAvailableDlg.h"

#include <algorithm>

#include "platform/ui/WindowStyles.h"
#include "ui/dialogs/notices/SectionTexts.h"
#include "ui/kit/dialogs/MessageFit.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace {

constexpr int kTitle = 1061;
constexpr int kMessage = 1028;
constexpr int kUpdateIcon = 12;
constexpr int kHeightBound = 500;

}  // namespace

CUpdateAvailableDlg::CUpdateAvailableDlg(CClient* client, HWND iconSource, std::wstring message, bool download)
    : CSmallIconDlg<298>(kUpdateIcon, client, iconSource), m_message(std::move(message)), m_download(download) {}

bool CUpdateAvailableDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                               DWORD mapId) {
    using Map = MessageMap<CUpdateAvailableDlg>;
    static const Map map = {
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(IDOK, &CUpdateAvailableDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CUpdateAvailableDlg::OnEnd),
        Map::OnCommand(kSkip, &CUpdateAvailableDlg::OnEnd),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CUpdateAvailableDlg::OnInitDialog() {
    const HWND title = GetDlgItem(kTitle);
    LoadBrandingIcons(title);
    // The icon follows whichever button reaches further left: Skip at 12 and OK at 180 give 12.
    // Skip counts even while it is hidden.
    const int left =
        std::min(kit::RectInParent(GetDlgItem(kSkip), m_hWnd).left, kit::RectInParent(GetDlgItem(IDOK), m_hWnd).left);
    SetIconPosition(left, kit::RectInParent(title, m_hWnd).top);
    MakeLinkStatic(GetDlgItem(kMessage));
    // Has to precede the layout, since it sets the message, the bold title font and the visibility
    // of Skip.
    ApplyTexts();
    const int corner[] = {IDOK, IDCANCEL};
    const int leftButtons[] = {kSkip};
    kit::LayOutMessageDialog(m_hWnd, Positioner(), {kTitle, kMessage, corner, leftButtons, kHeightBound, true});
    return GetDlgItem(IDOK);
}

void CUpdateAvailableDlg::ApplyTexts() {
    const dialogs::SectionTexts texts(Client(), "update_dialog");
    const std::wstring title = texts("title");
    SetWindowText(title.empty() ? Caption() : title);
    if (const std::wstring caption = texts("caption"); !caption.empty()) {
        SetDlgItemText(kTitle, caption);
    }
    GetDlgItem(kTitle).SetFont(BoldFont());
    // Set without an empty check, unlike the others: this text comes from the constructor and not
    // from the language.
    SetDlgItemText(kMessage, m_message);
    if (const std::wstring ok = texts(m_download ? "update_download" : "update_now"); !ok.empty()) {
        SetDlgItemText(IDOK, ok);
    }
    if (const std::wstring later = texts("update_later"); !later.empty()) {
        SetDlgItemText(IDCANCEL, later);
    }
    // Skip is only ever switched on here, so the dialog relies on its template for the hidden and
    // disabled state otherwise.
    if (m_download) {
        const CWindow skip = GetDlgItem(kSkip);
        skip.EnableWindow(true);
        skip.ShowWindow(SW_SHOW);
        if (const std::wstring text = texts("update_skip"); !text.empty()) {
            skip.SetWindowText(text);
        }
    }
}

LRESULT CUpdateAvailableDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    EndDialog(id);
    return 0;
}
