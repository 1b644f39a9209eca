/*
 * Draws the strip's icons and badges from one animation, and finds an item's tab by its window
 * handle. Without an icon source nothing is drawn and the height is 0.
 */
#include "ui/contacts/frame/CTabIconManager.h"

#include "platform/ui/Activation.h"
#include "ui/contacts/lists/CContactsTabDlgBase.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/kit/tabs/CTabViewTabItem.h"

using namespace plat;

int CTabIconManager::GetIconHeight() {
    return m_icons ? m_icons->GetAnimation(CAnimationSource::kTabIcons).GetFrameHeight() : 0;
}

void CTabIconManager::DrawIcon(HDC dc, const CTabViewTabItem& item, int x, int y, BYTE alpha) {
    DrawFrame(dc, item.GetImageIndex(), x, y, alpha);
}

void CTabIconManager::DrawFrame(HDC dc, int frame, int x, int y, BYTE alpha) {
    if (m_icons) {
        m_icons->GetAnimation(CAnimationSource::kTabIcons).DrawFrame(dc, frame, x, y, alpha);
    }
}

void CTabIconManager::DrawBadge(HDC dc, const CTabViewTabItem& item, const RECT& rect) {
    const auto found = m_tabs.find(item.GetTabView());
    if (found == m_tabs.end() || !m_icons) {
        return;
    }
    const int frame = found->second->GetTabIconIndex();
    if (frame != -1) {
        // The height serves as the width too, so frames count as square. With a right edge of 100
        // and a height of 16 the badge starts at x 83, one pixel clear of the edge.
        DrawFrame(dc, frame, rect.right - GetIconHeight() - 1, rect.top + 1, 255);
    }
}

void CTabIconManager::OnItemSelected(const CTabViewTabItem& item) {
    // Choosing an item whose window was never added leaves the focus alone.
    if (m_tabs.count(item.GetTabView())) {
        plat::SetFocus(item.GetTabView());
    }
}
