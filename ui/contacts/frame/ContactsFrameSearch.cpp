/*
 * Drives the filter over the contact tabs and the banner's display. Text typed in the field is
 * applied through UM_APPLY_SEARCH and ends up in m_searchText; a change there refreshes the tabs.
 * The clear button, Escape and ClearSearch share one WM_COMMAND, so they clear in the same way.
 * UpdateClearButton reads m_searchVisible, so that flag has to be set first.
 */
#include "client/CClient.h"
#include "foundation/OpenUrl.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/frame/SearchText.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/talk/CMessageButton.h"

// The search bar with its clear button, and the promotion banner.

using namespace plat;

void CContactsTabbedDlg::ShowSearchBar(bool show) {
    if (!m_hWnd || !m_contacts->GetHwnd()) {
        return;
    }
    // Gateway mode turns a request to show into a hide, so the whole hiding path below runs, tab
    // refresh included.
    show = show && !m_client.IsGatewayMode();
    const bool wasShown = m_searchVisible;
    m_searchVisible = show;
    if (!show) {
        ForEachTab([](CContactsTabDlgBase& tab) { tab.Refresh(); });
    }
    plat::ShowWindow(m_searchField, show ? SW_SHOW : SW_HIDE);
    if (show) {
        UpdateClearButton();
    } else {
        plat::ShowWindow(m_clearButton.GetHwnd(), SW_HIDE);
    }
    AfterLayoutChange();
    if (show) {
        plat::SetFocus(m_searchField);
        // Hiding leaves the text in the field. A bar that was hidden gets that text selected, so
        // typing replaces it; a repeated call while it is open leaves the caret alone.
        if (!wasShown) {
            plat::SendMessage(m_searchField, EM_SETSEL, 0, -1);
        }
    }
}

LRESULT CContactsTabbedDlg::OnCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (LOWORD(wParam) == kSearchField && HIWORD(wParam) == EN_CHANGE) {
        OnSearchChanged();
    } else if (LOWORD(wParam) == kClearButton) {
        OnClearSearch();
    } else {
        handled = false;
    }
    return 0;
}

// Typing is applied through a posted message; an emptied field drops the filter at once.
void CContactsTabbedDlg::OnSearchChanged() {
    UpdateClearButton();
    if (!plat::GetWindowText(m_searchField).empty()) {
        // The handler reads the field afresh, so several messages queued by quick typing do no
        // harm: once the first has stored the text, the later ones find no difference and skip the
        // refresh.
        Post(UM_APPLY_SEARCH);
    } else if (!m_searchText.empty()) {
        m_searchText.clear();
        ForEachTab([](CContactsTabDlgBase& tab) { tab.Refresh(); });
    }
}

LRESULT CContactsTabbedDlg::OnApplySearch(UINT, WPARAM, LPARAM, bool&) {
    DWORD start = 0;
    DWORD end = 0;
    plat::SendMessage(m_searchField, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = contactsui::SearchTextOf(plat::GetWindowText(m_searchField), start, end);
    if (text != m_searchText) {
        m_searchText = text;
        ForEachTab([](CContactsTabDlgBase& tab) { tab.Refresh(); });
    }
    return 0;
}

void CContactsTabbedDlg::OnClearSearch() {
    plat::SetWindowText(m_searchField, L"");
    m_searchText.clear();
    ForEachTab([](CContactsTabDlgBase& tab) { tab.Refresh(); });
    UpdateClearButton();
    plat::SetFocus(m_searchField);
}

void CContactsTabbedDlg::ClearSearch() {
    plat::SendMessage(m_hWnd, WM_COMMAND, kClearButton, 0);
}

// Escape in the field clears the search instead of reaching the dialog.
LRESULT CContactsTabbedDlg::OnSearchFieldCode(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        // Posted so that the field is emptied after this dialog-code query has been answered, not
        // in the middle of it.
        plat::PostMessage(m_hWnd, WM_COMMAND, kClearButton, 0);
    }
    handled = false;
    return 0;
}

void CContactsTabbedDlg::OnSearchKey(bool close) {
    if (close) {
        ShowSearchBar(false);
    } else if (plat::IsWindowEnabled(m_talkButton->GetHwnd())) {
        // A disabled talk button cannot take the focus, so the field then keeps it. Otherwise the
        // text is left selected, ready to be typed over on return.
        plat::SendMessage(m_searchField, EM_SETSEL, 0, -1);
        UpdateClearButton();
        plat::SetFocus(m_talkButton->GetHwnd());
    }
}

// Shown over the field's right end while it has text, which then keeps clear of it.
void CContactsTabbedDlg::UpdateClearButton() {
    const bool text = !plat::GetWindowText(m_searchField).empty();
    SetFieldMargin(text);
    if (text) {
        PlaceClearButton();
        plat::SetWindowPos(m_clearButton.GetHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    plat::ShowWindow(m_clearButton.GetHwnd(), text && m_searchVisible ? SW_SHOW : SW_HIDE);
}

void CContactsTabbedDlg::SetFieldMargin(bool room) {
    const LRESULT margins = plat::SendMessage(m_searchField, EM_GETMARGINS, 0, 0);
    const int left = LOWORD(margins);
    // The right margin travels in the high word. With a left margin of 4 and an image 16 wide, a
    // field with text gets a right margin of 16; an emptied one goes back to 4, matching the left.
    plat::SendMessage(m_searchField, EM_SETMARGINS, EC_RIGHTMARGIN,
                      MAKELPARAM(0, room ? m_clearButton.GetImageWidth() : left));
}

void CContactsTabbedDlg::PlaceClearButton() {
    if (!m_searchField || !m_clearButton.GetHwnd()) {
        return;
    }
    const RECT field = kit::RectInParent(m_searchField, m_hWnd);
    const int border = GetSystemMetrics(SM_CXEDGE);
    const int width = m_clearButton.GetImageWidth();
    const int height = m_clearButton.GetImageHeight();
    // For a field from 10 to 210 across and 5 to 29 down, a border of 2 and a 16 by 16 image, x is
    // 210 - 2 - 16 = 192 and y is 5 + (24 - 16) / 2 = 9.
    plat::SetWindowPos(m_clearButton.GetHwnd(), nullptr, field.right - border - width,
                       field.top + (field.bottom - field.top - height) / 2, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void CContactsTabbedDlg::SetBanner(const std::wstring& text, bool closable) {
    if (!m_banner) {
        return;
    }
    m_banner->SetText(text);
    m_banner->ShowCloseButton(closable);
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    bool changed = false;
    if (!text.empty()) {
        // A new text of the same height in a banner already shown needs no new layout; only its
        // appearance or another height does. The height is asked for the client width less 8, so
        // 292 for a client 300 wide.
        changed = !m_bannerShown || BannerHeightFor(client.right - client.left - 8) != m_bannerHeight;
        plat::ShowWindow(m_banner->GetHwnd(), SW_SHOW);
    } else {
        changed = m_bannerShown || m_bannerHeight != 0;
        plat::ShowWindow(m_banner->GetHwnd(), SW_HIDE);
    }
    m_bannerShown = !text.empty();
    if (changed) {
        AfterLayoutChange();
    }
}

// The promotion's own link: counted, then opened only as a web or mail address.
LRESULT CContactsTabbedDlg::OnBannerLink(UINT, WPARAM wParam, LPARAM, bool&) {
    const auto* target = reinterpret_cast<const wchar_t*>(wParam);
    m_client.TrackEvent("dh_promo_click", "dh_promo_network", m_client.GetNetworkName(), 1);
    if (target) {
        OpenUrl(target);
    }
    return 1;
}

LRESULT CContactsTabbedDlg::OnBannerClose(UINT, WPARAM, LPARAM, bool&) {
    m_client.ClosePromoBanner();
    return 0;
}
