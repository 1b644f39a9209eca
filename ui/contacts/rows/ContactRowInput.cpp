/*
 * Turns mouse positions over a contact list into hovered zones and actions. HitTest, OnClick and
 * OnDoubleClick each find the row with RowAt and lay it out afresh, so no zone is remembered
 * between calls. HitTest and OnClick share LiveLayout and test the zones in the same order, which
 * keeps the zone that lights up the one that reacts. The caller supplies the item and must pass
 * the one belonging to the row under the point, since only the row's index and rectangle are
 * looked up here.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CSoloManager.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/rows/CContactDrawing.h"

// The mouse over a row: its zones are laid out as a live row paints them, and a zone under the point is hovered or
// clicked. Rows come from the list's hit test, widened to the list's client width.
namespace {

// Kind 16: text messages.
constexpr int kTextKind = 16;

}  // namespace

// Asks the list for the row under a point in client coordinates. With no row there, index is -1
// and rect is not filled in, so callers check the index before they use the rectangle.
CContactDrawing::ListRow CContactDrawing::RowAt(plat::HWND list, plat::POINT point) const {
    ListRow row;
    plat::LVHITTESTINFO hit;
    hit.pt = point;
    row.index = static_cast<int>(plat::SendMessage(list, plat::LVM_HITTEST, 0, reinterpret_cast<plat::LPARAM>(&hit)));
    if (row.index < 0) {
        row.index = -1;
        return row;
    }
    // LVM_GETITEMRECT reads the wanted part of the item from rect.left before it overwrites the
    // rectangle, so this must be set before the message is sent.
    row.rect.left = plat::LVIR_BOUNDS;
    plat::SendMessage(list, plat::LVM_GETITEMRECT, static_cast<plat::WPARAM>(row.index),
                      reinterpret_cast<plat::LPARAM>(&row.rect));
    // Zones are taken from the right end of the row, so the right edge has to be the client's edge
    // and not that of the item's bounds. Top and bottom stay as the list gave them.
    plat::RECT client;
    plat::GetClientRect(list, &client);
    row.rect.left = client.left;
    row.rect.right = client.right;
    return row;
}

bool CContactDrawing::IsSelectedRow(plat::HWND list, int index) const {
    return index >= 0 &&
           (plat::SendMessage(list, plat::LVM_GETITEMSTATE, static_cast<plat::WPARAM>(index), plat::LVIS_SELECTED) &
            plat::LVIS_SELECTED) != 0;
}

void CContactDrawing::LiveLayout(const ListRow& row, plat::HWND list, const Item& item, const Item& shownChannel,
                                 RowLayout& layout) const {
    // These flags have to give the same zones as PaintRow does for a live row, or hover and clicks
    // miss the painted badges. PaintRow may pass showOutgoing as false, but Layout ignores it once
    // full is true. The selection is read from the list because it decides whether the replay zone
    // exists.
    Layout(row.rect, item, shownChannel, true, true, true, IsReplayShown(item, IsSelectedRow(list, row.index)),
           IsSolo(item), IsMuted(item, shownChannel), layout);
}

void CContactDrawing::HitTest(plat::POINT point, plat::HWND list, const Item& item, const Item& shownChannel,
                              RowHover& hover) {
    if (!list) {
        return;
    }
    const ListRow row = RowAt(list, point);
    RowHover now;
    now.index = row.index;
    // With a null item the row's index is still tracked, but no zone is hovered.
    if (item && row.index >= 0) {
        RowLayout layout;
        LiveLayout(row, list, item, shownChannel, layout);
        const auto in = [point](const plat::RECT& zone) { return plat::PtInRect(&zone, point); };
        const bool contactOrMultiUser = item->IsContactItem() || item->IsMultiUser();
        // At most one flag gets set, the first match winning. A zone that Layout did not place is
        // empty and contains no point, so it needs no test of its own.
        if (in(layout.outgoing)) {
            now.outgoing = true;
        } else if (in(layout.incoming)) {
            now.incoming = true;
        } else if (in(layout.newMessages)) {
            now.newMessages = true;
        } else if (IsSolo(item) && in(layout.solo)) {
            now.solo = true;
        } else if (IsMuted(item, shownChannel) && in(layout.muted)) {
            now.muted = true;
        } else if (contactOrMultiUser && in(layout.replay)) {
            now.replay = true;
        } else if (in(layout.logo)) {
            now.logo = true;
        }
    }
    // Mouse moves within one zone end here, which avoids a redraw for each of them.
    if (now == hover) {
        return;
    }
    // Only rows that exist have a rectangle to redraw; -1 is the mouse outside the rows.
    for (const int index : {hover.index, now.index}) {
        if (index < 0) {
            continue;
        }
        plat::RECT rect;
        rect.left = plat::LVIR_BOUNDS;
        if (plat::SendMessage(list, plat::LVM_GETITEMRECT, static_cast<plat::WPARAM>(index),
                              reinterpret_cast<plat::LPARAM>(&rect))) {
            plat::InvalidateRect(list, &rect, true);
        }
    }
    // Stored last, because the loop above still needs the old index to redraw the row that was
    // left.
    hover = now;
}

// Tests the zones in HitTest's order, except that the logo can be hovered but takes no click.
// False leaves the click to the caller.
bool CContactDrawing::OnClick(plat::POINT point, plat::HWND list, const Item& item, const Item& shownChannel,
                              bool /*allowIconClick*/) {
    if (!list || !item) {
        return false;
    }
    const ListRow row = RowAt(list, point);
    if (row.index < 0) {
        return false;
    }
    RowLayout layout;
    LiveLayout(row, list, item, shownChannel, layout);
    const auto in = [point](const plat::RECT& zone) { return plat::PtInRect(&zone, point); };
    if (in(layout.outgoing)) {
        // The talk button is released only if StopMessageOutTo reports true and a callback was
        // given; the click counts as taken either way.
        if (m_client.StopMessageOutTo(item) && m_releaseTalkButton) {
            m_releaseTalkButton();
        }
        return true;
    }
    if (in(layout.incoming)) {
        m_client.PlayIncomingNow(item);
        return true;
    }
    if (in(layout.newMessages)) {
        m_client.OpenNextMessage(item);
        return true;
    }
    if (IsSolo(item) && in(layout.solo)) {
        OnSoloClick(m_client);
        return true;
    }
    if (IsMuted(item, shownChannel) && in(layout.muted)) {
        Unmute(list, row.index, item, shownChannel);
        return true;
    }
    if ((item->IsContactItem() || item->IsMultiUser()) && in(layout.replay)) {
        m_client.ShowHistory(item);
        return true;
    }
    return false;
}

// In a channel's user list only that channel's mute goes; else the contact's, through the list's muted sets when the
// item has no list of its own to tell.
void CContactDrawing::Unmute(plat::HWND list, int index, const Item& item, const Item& shownChannel) {
    if (const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(shownChannel)) {
        channel->RemoveUserMutedLocally(item->GetName());
    } else {
        UnmuteContact(m_client, item);
    }
    // Redraws the row and its neighbours: index 5 gives rows 4 to 6. For index 0 the lower bound
    // is held at 0, as -1 would turn into a huge unsigned value in the WPARAM.
    plat::SendMessage(list, plat::LVM_REDRAWITEMS, static_cast<plat::WPARAM>(std::max(index - 1, 0)),
                      static_cast<plat::LPARAM>(index + 1));
    // LVM_REDRAWITEMS only invalidates the rows; this paints them at once.
    plat::UpdateWindow(list);
}

// The returned handle and the manager it refers to may each be null, so both are checked before
// use. Without a manager the click does nothing.
void CContactDrawing::OnSoloClick(CClient& client) {
    const auto solo = client.GetSoloManagerRef();
    if (solo && *solo && (*solo)->IsEmergency()) {
        client.ShowEmergencyList();
    } else if (solo && *solo) {
        (*solo)->Stop();
    }
}

// Tries the contact first and goes to the buddy list only when SetMuted returns false. An item
// that is no CBuddy is left as it is.
void CContactDrawing::UnmuteContact(CClient& client, const Item& item) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    if (buddy && !buddy->SetMuted(false, true)) {
        if (const auto contacts = client.GetBuddyList()) {
            contacts->SetMuted(false, item->GetName(), item->IsMultiUser(), true);
        }
    }
}

bool CContactDrawing::OnDoubleClick(plat::POINT point, plat::HWND list, const Item& item, const Item& shownChannel) {
    if (!list || !item) {
        return false;
    }
    const ListRow row = RowAt(list, point);
    if (row.index < 0) {
        return false;
    }
    RowLayout layout;
    // With full off, Layout neither places nor reserves the replay zone and leaves out the
    // outgoing and incoming ones, so the text zone reaches further right than in a live row.
    Layout(row.rect, item, shownChannel, true, false, false, false, IsSolo(item), IsMuted(item, shownChannel), layout);
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    // Only a contact that can receive text opens a chat, and only from the text zone; otherwise
    // the double click stays with the caller.
    if (!buddy || !buddy->CanReceive(kTextKind) || !plat::PtInRect(&layout.text, point)) {
        return false;
    }
    m_client.ShowItemInChat(item, true);
    return true;
}
