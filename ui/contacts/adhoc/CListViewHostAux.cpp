/*
 * Connects a picker list to the setup page: row counts come from the page's snapshot and drawing
 * goes to the renderer both lists share. It keeps no rows itself.
 */
#include "ui/contacts/adhoc/CListViewHostAux.h"

#include "contacts/CBuddyListSnapshot.h"
#include "ui/contacts/adhoc/CCreateAdhocSetupPage.h"
#include "ui/kit/rows/CContactDrawingSimple.h"

using namespace plat;

namespace WIZARDS {

CListViewHostAux::CListViewHostAux(CCreateAdhocSetupPage& page, CContactDrawingSimple& drawing, bool participants)
    : m_page(page), m_drawing(drawing), m_participants(participants) {}

HWND CListViewHostAux::GetParentHwnd() {
    return m_page.m_hWnd;
}

// Asks the page at each call, so it follows the snapshot that Add replaces, and gives 0 while
// there is none.
int CListViewHostAux::GetItemCount() {
    const auto& snapshot = m_page.SnapshotOf(m_participants);
    return snapshot ? snapshot->GetCount() : 0;
}

int CListViewHostAux::GetRowHeight() {
    return m_drawing.GetRowHeight();
}

void CListViewHostAux::DrawRow(const std::shared_ptr<BUDDY_::CItem>& item, HDC dc, const RECT& rect, bool selected,
                               bool focused, bool hot, bool live, bool dragImage, HWND window) {
    m_drawing.DrawItem(item, nullptr, dc, rect, selected, focused, hot, live, dragImage, window);
}

}  // namespace WIZARDS
