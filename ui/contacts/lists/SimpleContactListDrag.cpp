/*
 * Runs a drag of the selected rows from grab to drop. BeginDrag collects the rows, paints and
 * fades their picture, opens the drag window and takes the capture; from then on WindowProc sends
 * mouse moves to OnDragMove and the end to EndDrag. The existence of m_drag is what marks a drag
 * as running, and its mode decides between highlighting a target row and showing an insert mark.
 * OnDragMove and EndDrag use m_drag untested, so they may be called only while IsDragging is true.
 */
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/lists/CDragWnd.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/contacts/lists/DragPicture.h"
#include "ui/kit/lists/CContactsCb.h"

using namespace plat;
using THEMES::OFFSCREEN::CMemorySurface;

namespace {

// Within this many pixels of the top or bottom edge a drag scrolls the list by a row.
constexpr int kScrollZone = 10;

}  // namespace

HWND CSimpleContactList::GetDragWindow() const {
    return m_drag ? m_drag->GetHwnd() : nullptr;
}

// The selected rows with a key that may be dragged, in row order, across the list's width.
std::vector<contactsui::DragRow> CSimpleContactList::DraggableRows() const {
    std::vector<contactsui::DragRow> rows;
    const CListViewCtrl list(GetHwnd());
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        // Needs m_callbacks set, which BeginDrag tests before it calls this.
        std::string key = m_callbacks->GetItemKey(row);
        if (key.empty() || !m_callbacks->CanDrag(row)) {
            continue;
        }
        // LVM_GETITEMRECT reads which part of the row is wanted from the rectangle's left member.
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        list.GetItemRect(row, &rect, LVIR_BOUNDS);
        rows.push_back({row, std::move(key), {client.left, rect.top, client.right, rect.bottom}});
    }
    return rows;
}

bool CSimpleContactList::BeginDrag(POINT point) {
    // A hold and a drag do not run together, so the hold ends first, even when no drag follows.
    StopHold();
    if (!m_callbacks || IsDragging() || RowAt(point) < 0) {
        return false;
    }
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    const auto rows = contactsui::CollectDragRows(DraggableRows(), point, contactsui::kDragReach);
    const RECT area = contactsui::DragPictureArea(rows, client.right, point, contactsui::kDragReach);
    const auto picture = PaintDragPicture(rows, area);
    // Also null when no row near the point may be dragged.
    if (!picture) {
        return false;
    }
    // The grab point in the picture's own coordinates, used both as the centre of the fading and
    // as the window's offset from the cursor.
    const POINT grab{point.x - area.left, point.y - area.top};
    contactsui::FadeFromGrabPoint(*picture, grab, contactsui::kDragReach);
    auto drag = std::make_unique<CDragWnd>();
    if (!drag->Create(GetCursorPos(), grab, picture, m_callbacks->IsReorderDrag())) {
        return false;
    }
    // m_drag is set only after the window was created, so a failure leaves no half-started drag.
    // The capture then brings moves and the release here even from outside the list.
    m_drag = std::move(drag);
    SetCapture(GetHwnd());
    return true;
}

// Black and transparent but for the rows, painted as selected and opaque.
std::shared_ptr<CMemorySurface> CSimpleContactList::PaintDragPicture(const std::vector<contactsui::DragRow>& rows,
                                                                     const RECT& area) {
    auto picture = std::make_shared<CMemorySurface>(true);
    if (rows.empty() || !picture->SetSize(area.right - area.left, area.bottom - area.top) || !picture->IsValid()) {
        return nullptr;
    }
    const HDC dc = picture->GetDC();
    const RECT all = picture->GetRect();
    FillRect(dc, &all, GetStockBrush(BLACK_BRUSH));
    picture->SetAlpha(0);
    for (const auto& row : rows) {
        RECT rect = row.rect;
        // From the list's client coordinates to the picture's: with the area starting at (50, 80),
        // a row at (0, 110) moves to (-50, 30).
        OffsetRect(&rect, -area.left, -area.top);
        m_callbacks->DrawRowByKey(row.key, dc, rect, true, false, false, true, true, GetHwnd());
        // GDI drawing does not set a usable alpha, so each row's alpha is set after it has been
        // drawn.
        contactsui::MakeOpaque(*picture, rect);
    }
    return picture;
}

void CSimpleContactList::OnDragMove(POINT client) {
    POINT screen = client;
    ClientToScreen(GetHwnd(), &screen);
    m_drag->MoveTo(screen);
    // Scrolls before the hit test, so that the row found is the one under the cursor afterwards.
    ScrollNearEdge(client);
    const int row = RowAt(client);
    if (m_drag->GetMode() == CDragWnd::kDropOnRow) {
        const bool allowed = row >= 0 && m_callbacks->CanDropOn(row);
        SetDropTarget(allowed ? row : -1);
        // Only a row can refuse. When RefusesDropOnItems is true, a row with a key refuses
        // whatever CanDropOn says; otherwise CanDropOn decides.
        m_dropRefused = row >= 0 && (m_callbacks->RefusesDropOnItems() ? !m_callbacks->GetItemKey(row).empty()
                                                                       : !m_callbacks->CanDropOn(row));
    } else {
        RECT area{};
        GetClientRect(GetHwnd(), &area);
        const int count = CListViewCtrl(GetHwnd()).GetItemCount();
        const bool below = row < 0 && PtInRect(&area, client) && count > 0;
        // Over a row the mark goes before it. In the free space below five rows it goes after row
        // 4, and outside the list or in an empty one -1 removes it.
        SetInsertMark(row >= 0 ? row : below ? count - 1 : -1, below);
    }
    SetCursor(LoadCursor(CursorId()));
}

// Near the top or bottom edge the rows move by one, as far as the scroll range goes.
void CSimpleContactList::ScrollNearEdge(POINT client) {
    RECT area{};
    GetClientRect(GetHwnd(), &area);
    if (!PtInRect(&area, client)) {
        return;
    }
    const CListViewCtrl list(GetHwnd());
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    // The row at this point serves to measure the row height; if there is none, nothing scrolls.
    const int sample = RowAt({10, 10});
    if (sample < 0 || !list.GetItemRect(sample, &row, LVIR_BOUNDS)) {
        return;
    }
    const int height = row.bottom - row.top;
    // In a client area 300 high, y from 0 to 9 scrolls up and from 290 to 299 down. Each mouse
    // move there scrolls once, so a resting cursor does not scroll.
    if (client.y < area.top + kScrollZone) {
        SendMessage(GetHwnd(), LVM_SCROLL, 0, -height);
    } else if (client.y >= area.bottom - kScrollZone) {
        SendMessage(GetHwnd(), LVM_SCROLL, 0, height);
    }
}

// Moves the highlight so that at most one row carries it; -1 takes it away, and an unchanged row
// is not touched again.
void CSimpleContactList::SetDropTarget(int row) {
    if (row == m_dropTarget) {
        return;
    }
    const CListViewCtrl list(GetHwnd());
    if (m_dropTarget >= 0) {
        list.SetItemState(m_dropTarget, 0, LVIS_DROPHILITED);
    }
    m_dropTarget = row;
    if (row >= 0) {
        list.SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    }
}

void CSimpleContactList::SetInsertMark(int row, bool after) {
    LVINSERTMARK mark;
    mark.iItem = row;
    mark.dwFlags = after ? LVIM_AFTER : 0;
    SendMessage(GetHwnd(), LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
}

// The marks go, the window goes and the capture is let go before the host hears of the drop, so that a capture
// change on the way ends nothing twice.
void CSimpleContactList::EndDrag(bool drop, POINT client) {
    // Read first, because Destroy resets the mode and the window object is then deleted.
    const bool reorder = m_drag->GetMode() == CDragWnd::kReorder;
    if (reorder) {
        SetInsertMark(-1, false);
    }
    SetDropTarget(-1);
    m_drag->Destroy();
    m_drag.reset();
    m_dropRefused = false;
    if (GetCapture() == GetHwnd()) {
        ReleaseCapture();
    }
    if (!drop || !m_callbacks) {
        return;
    }
    RECT area{};
    GetClientRect(GetHwnd(), &area);
    int row = RowAt(client);
    // A reorder released below the last of five rows reports 5, the place after the end. Any other
    // release off the rows reports -1, which OnDrop must accept.
    if (row < 0 && reorder && PtInRect(&area, client)) {
        row = CListViewCtrl(GetHwnd()).GetItemCount();
    }
    m_callbacks->OnDrop(row);
}

int CSimpleContactList::CursorId() const {
    // The busy flag is the owner's and is read anew each time, so it must outlive its use here; it
    // takes precedence over the drag's cursor.
    if (m_busy && *m_busy) {
        return IDC_WAIT;
    }
    return m_drag && m_drag->GetMode() == CDragWnd::kDropOnRow && m_dropRefused ? IDC_NO : IDC_ARROW;
}
