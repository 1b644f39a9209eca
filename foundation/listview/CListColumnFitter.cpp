/*
 * Fits a list's only column to the width inside the border, less a vertical scroll bar when the
 * rows do not fit. A move or size change runs the fit twice: before the change only to narrow the
 * column, after it to set the exact width. m_busy spans that whole sequence and stops it from
 * nesting, while m_sizing is up only around the narrowing, when OnHeaderNotify swallows the
 * header's change notices.
 */
#include "foundation/listview/CListColumnFitter.h"

#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"

namespace {

int ItemCount(plat::HWND list) {
    return static_cast<int>(plat::SendMessage(list, plat::LVM_GETITEMCOUNT, 0, 0));
}

// The width of the border: the horizontal offset of the client area within the window.
int BorderWidth(plat::HWND list) {
    plat::RECT window;
    plat::GetWindowRect(list, &window);
    plat::POINT client{0, 0};
    plat::ClientToScreen(list, &client);
    return client.x - window.left;
}

}  // namespace

void CListColumnFitter::Reset() {
    m_busy = false;
    m_sizing = false;
}

void FitListColumn(CListColumnFitter& fitter, plat::HWND list, bool before, int width, int height, int rowCount,
                   int rowHeight) {
    if (width == 0 && height == 0) {
        plat::RECT window;
        plat::GetWindowRect(list, &window);
        width = window.right - window.left;
        height = window.bottom - window.top;
    }
    const int count = ItemCount(list);
    if (count > 0) {
        plat::LVHITTESTINFO hit;
        hit.pt = {10, 10};
        const auto row = plat::SendMessage(list, plat::LVM_HITTEST, 0, reinterpret_cast<plat::LPARAM>(&hit));
        // LVM_GETITEMRECT reads the kind of rectangle wanted from the left field and then
        // overwrites the structure with the result.
        plat::RECT item{plat::LVIR_BOUNDS, 0, 0, 0};
        if (row >= 0 && plat::SendMessage(list, plat::LVM_GETITEMRECT, static_cast<plat::WPARAM>(row),
                                          reinterpret_cast<plat::LPARAM>(&item))) {
            rowHeight = item.bottom - item.top;
            // What lies above the hit row is no room for rows, so it comes off the height.
            height -= item.top;
        }
    }
    const int rows = rowCount < 0 ? count : rowCount;
    const int border = BorderWidth(list);
    int columnWidth = width - 2 * border;
    // With 10 rows of 18 and a border of 2, a height of 150 leaves 146 for 180 and the scroll
    // bar's width is taken off; a height of 200 leaves 196 and the column stays full.
    if (rows * rowHeight > height - 2 * border) {
        columnWidth -= plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    }
    if (rows == 0) {
        columnWidth = 0;
    }
    if (!before) {
        plat::SendMessage(list, plat::LVM_SETCOLUMNWIDTH, 0, columnWidth);
        return;
    }
    plat::RECT client;
    plat::GetClientRect(list, &client);
    // The client rectangle starts at 0, so its right edge is the client width. A wider column has
    // to wait for the fit after the change.
    if (columnWidth < client.right) {
        fitter.m_sizing = true;
        plat::SendMessage(list, plat::LVM_SETCOLUMNWIDTH, 0, columnWidth);
        fitter.m_sizing = false;
    }
}

plat::LRESULT CListColumnFitter::OnWindowPosChanged(plat::HWND list, const plat::WINDOWPOS& pos, int rowHeight,
                                                    bool& handled) {
    // With both flags set neither place nor size changed, so the list handles the message itself.
    if ((pos.flags & plat::SWP_NOMOVE) && (pos.flags & plat::SWP_NOSIZE)) {
        handled = false;
        return 0;
    }
    handled = true;
    // The MoveWindow and SetWindowPos calls below can send this message to the list again; the
    // nested one ends here.
    if (m_busy) {
        return 0;
    }
    m_busy = true;
    FitListColumn(*this, list, true, pos.cx, pos.cy, -1, rowHeight);
    plat::MoveWindow(list, pos.x, pos.y, pos.cx, pos.cy, false);
    // SWP_FRAMECHANGED makes the system recalculate the frame and client area although place and
    // size stay as they are.
    plat::SetWindowPos(
        list, nullptr, 0, 0, 0, 0,
        plat::SWP_FRAMECHANGED | plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
    FitListColumn(*this, list, false, pos.cx, pos.cy, -1, rowHeight);
    plat::InvalidateRect(list, nullptr, true);
    m_busy = false;
    return 0;
}

plat::LRESULT CListColumnFitter::OnHeaderNotify(plat::HWND list, const plat::NMHDR& notice, bool& handled) const {
    const auto header = reinterpret_cast<plat::HWND>(plat::SendMessage(list, plat::LVM_GETHEADER, 0, 0));
    handled = m_sizing && notice.hwndFrom == header &&
              (notice.code == plat::HDN_ITEMCHANGINGW || notice.code == plat::HDN_ITEMCHANGEDW);
    return 0;
}
