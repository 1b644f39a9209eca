#include "client/CClient.h"
#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/talk/CMessageButton.h"

// The window's layout: banner, search bar, tab frame and talk button from the top, and the positioner's anchors.

using namespace plat;

namespace {

// The most lines the banner's text takes.
constexpr int kBannerLineLimit = 100;

void PlaceWindow(HWND window, int x, int y, int width, int height) {
    plat::SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT CContactsTabbedDlg::OnSize(UINT, WPARAM, LPARAM lParam, bool&) {
    m_splashText = {-1, -1, -1, -1};
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    CControlPositioner::Resize(client);
    if (LOWORD(lParam) != 0 && HIWORD(lParam) != 0) {
        CheckOverlap();
    }
    PlaceClearButton();
    return 0;
}

void CContactsTabbedDlg::Layout() {
    RECT area{};
    plat::GetClientRect(m_hWnd, &area);
    m_bannerHeight = 0;
    if (m_banner && m_bannerShown) {
        const int width = area.right - area.left - 8;
        m_bannerHeight = BannerHeightFor(width - 2);
        PlaceWindow(m_banner->GetHwnd(), area.left + 4, area.top + 3, width, m_bannerHeight);
        area.top += m_bannerHeight + 6;
    }
    PlaceTabFrame(SearchBarLayout(area));
}

// The search field centred in a band of one row's height; what is left below it.
RECT CContactsTabbedDlg::SearchBarLayout(RECT area) {
    if (!m_searchVisible) {
        return area;
    }
    const int band = m_contacts->GetRowHeight();
    const RECT field = kit::RectInParent(m_searchField, m_hWnd);
    const int height = field.bottom - field.top;
    PlaceWindow(m_searchField, 2, area.top + (band - height) / 2, area.right - 4, height);
    PlaceClearButton();
    area.top += band;
    return area;
}

// The tab frame above the talk button, which keeps its preferred size, centred.
void CContactsTabbedDlg::PlaceTabFrame(const RECT& area) {
    RECT frame = area;
    frame.bottom -= m_talkButton->GetPreferredHeight() + 6;
    PlaceWindow(m_tabFrame.GetHwnd(), frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    const int width = m_talkButton->GetPreferredWidth();
    PlaceWindow(m_talkButton->GetHwnd(), frame.left + (frame.right - frame.left - width) / 2, frame.bottom + 3, width,
                m_talkButton->GetPreferredHeight());
}

void CContactsTabbedDlg::RegisterControls() {
    CControlPositioner::Attach(m_hWnd);
    const HWND talk = m_talkButton->GetHwnd();
    CControlPositioner::SetVerticalAnchor(talk, kFollowFar, kFollowFar);
    for (const HWND control : {m_searchField, m_banner ? m_banner->GetHwnd() : nullptr}) {
        if (control) {
            CControlPositioner::SetHorizontalAnchor(control, kFollowNear, kFollowFar);
            CControlPositioner::SetVerticalAnchor(control, kFollowNear, kFollowNear);
        }
    }
    CControlPositioner::SetHorizontalAnchor(m_tabFrame.GetHwnd(), kFollowNear, kFollowFar);
    CControlPositioner::SetVerticalAnchor(m_tabFrame.GetHwnd(), kFollowNear, kFollowFar);
}

// A list area reaching down to the talk button is logged and laid out again.
void CContactsTabbedDlg::CheckOverlap() {
    if (plat::IsIconic(m_hWnd) || !m_tabFrame.GetHwnd()) {
        return;
    }
    const RECT frame = kit::RectInParent(m_tabFrame.GetHwnd(), m_hWnd);
    const RECT button = kit::RectInParent(m_talkButton->GetHwnd(), m_hWnd);
    if (frame.bottom >= button.top) {
        Log(m_client.GetLog(), kLogError, L"List{%d...%d} intersects the button{%d...%d}", frame.top, frame.bottom,
            button.top, button.bottom);
        Post(UM_RELAYOUT);
    }
}

// The search bar and the tab frame again, the banner kept where it is.
LRESULT CContactsTabbedDlg::OnRelayout(UINT, WPARAM, LPARAM, bool&) {
    RECT area{};
    plat::GetClientRect(m_hWnd, &area);
    if (m_bannerShown && m_bannerHeight > 0) {
        area.top += m_bannerHeight + 6;
    }
    PlaceTabFrame(SearchBarLayout(area));
    RegisterControls();
    plat::InvalidateRect(m_hWnd, nullptr, true);
    return 0;
}

// The strip as high as a row of the contacts tab.
void CContactsTabbedDlg::UpdateTabStrip() {
    m_tabFrame.SetTabAreaHeight(m_contacts->GetRowHeight());
    m_tabFrame.UpdateLayout();
}

// After the banner or the search bar changed: layout, positioner, overlap check, repaint.
void CContactsTabbedDlg::AfterLayoutChange() {
    Layout();
    RegisterControls();
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    CControlPositioner::Resize(client);
    CheckOverlap();
    plat::InvalidateRect(m_hWnd, nullptr, true);
}

int CContactsTabbedDlg::BannerHeightFor(int width) {
    return m_banner ? static_cast<int>(plat::SendMessage(m_banner->GetHwnd(), LSM_CALCHEIGHT, width, kBannerLineLimit))
                    : 0;
}
