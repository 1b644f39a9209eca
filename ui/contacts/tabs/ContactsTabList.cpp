/*
 * Answers the list control's questions and events for the tab: clicks, keys, menus, row drawing,
 * texts and logo tips. A row index is first turned into an item, and the drawing object then
 * paints it, hit-tests it or builds its texts, with the shown channel as context. Indexes can
 * miss, so an empty item is tested for wherever it would be dereferenced. The item of a context
 * menu is remembered when the menu opens and used when its command arrives in OnCommand.
 */
#include <algorithm>
#include <string>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CCrosslinkManager.h"
#include "contacts/CSoloManager.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;

namespace {

// Takes a point in the list's client coordinates and gives -1 where no row is.
int RowAt(HWND list, POINT point) {
    LVHITTESTINFO hit;
    hit.pt = point;
    return CListViewCtrl(list).HitTest(&hit);
}

}  // namespace

// While searching a click on a row selects it and leaves the search field for the talk button; a click where no
// row is is not taken, so that it selects nothing.
bool CContactsTabDlg::OnRowClick(int x, int y) {
    const POINT point{x, y};
    const int row = RowAt(List(), point);
    const Item item = ItemAt(row);
    if (!GetHost().GetSearchText().empty()) {
        if (row < 0) {
            return false;
        }
        CListViewCtrl(List()).SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // The message is posted, so the search is left after the list has finished with this
        // click.
        Post(UM_SEARCH_KEY, kSearchKeyCode, 0);
        return true;
    }
    return item && m_drawing.OnClick(point, List(), item, m_shownChannel, true);
}

void CContactsTabDlg::OnMouseMove(int x, int y) {
    const POINT point{x, y};
    // The hover state is kept between moves and passed in again, so the drawing object can compare
    // the old target with the new one.
    m_drawing.HitTest(point, List(), ItemAt(RowAt(List(), point)), m_shownChannel, m_hover);
}

void CContactsTabDlg::OnRightKey(int index) {
    const Item item = ItemAt(index);
    if (item && (item->IsContactItem() || item->IsMultiUser())) {
        m_client.ShowHistory(item);
    }
}

void CContactsTabDlg::OnHoldStart() {
    m_hold.Start(m_talkButton.press);
}

void CContactsTabDlg::OnHoldEnd() {
    m_hold.End(m_talkButton.release);
}

std::string CContactsTabDlg::GetItemKey(int index) {
    const Item item = ItemAt(index);
    return item ? item->GetKey() : std::string();
}

void CContactsTabDlg::DrawRow(const Item& item, HDC dc, const RECT& rect, bool selected, bool focused, bool hot,
                              bool live, bool dragImage, HWND window) {
    m_drawing.DrawItem(item, m_shownChannel, dc, rect, selected, focused, hot, live, dragImage, window);
}

void CContactsTabDlg::DrawRowByKey(const std::string& key, HDC dc, const RECT& rect, bool selected, bool focused,
                                   bool hot, bool live, bool dragImage, HWND window) {
    Item item;
    // The tab's own snapshot is asked first. A key that is no longer in it may still be known to
    // the client's buddy list; if neither has it, the row is drawn with an empty item.
    if (const auto snapshot = TakeSnapshot()) {
        item = snapshot->FindByKey(key);
    }
    if (!item) {
        if (const auto list = m_client.GetBuddyList()) {
            item = list->FindByKey(key);
        }
    }
    DrawRow(item, dc, rect, selected, focused, hot, live, dragImage, window);
}

// From the keys the menu stands at the status icon of the first selected row.
void CContactsTabDlg::ShowContextMenu(int index, int x, int y, bool byMouse) {
    const Item item = ItemAt(index);
    if (!item) {
        return;
    }
    const CListViewCtrl list(List());
    POINT point{x, y};
    if (byMouse) {
        // A mouse menu concerns the row under the pointer, so other selected rows lose their
        // selection. The walk goes on from the row just cleared, which works because the search
        // looks at the rows after it.
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
            if (row != index) {
                list.SetItemState(row, 0, LVIS_SELECTED);
            }
        }
    } else {
        // Scrolling moves the row, so it is brought into view before its rectangle is read.
        list.EnsureVisible(index, false);
        // The list view reads the wanted part of the row from the left field before it overwrites
        // the rectangle.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        list.GetItemRect(index, &row, LVIR_BOUNDS);
        CAnimation& strip =
            m_icons.GetAnimation(m_compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge);
        // With a row from 40 to 80 at the left edge and an icon 32 wide, the menu stands at 16,
        // 60. The result is turned into screen coordinates, which a mouse point must already have,
        // as it is passed on unchanged.
        point = {row.left + strip.GetFrameWidth() / 2, (row.top + row.bottom) / 2};
        plat::ClientToScreen(List(), &point);
    }
    // The item is held weakly, so an open menu does not keep a removed contact alive.
    m_menuItem = item;
    // A single contact inside an opened multi-user channel is shown with that channel, so the host
    // can tell a member from an ordinary contact.
    const bool member = !item->IsMultiUser() && !item->IsGroup() && m_shownChannel && m_shownChannel->IsMultiUser();
    GetHost().ShowContactMenu(item, member ? m_shownChannel : nullptr, {}, false, m_hWnd, point);
}

void CContactsTabDlg::OnItemDoubleClick(int index, const RECT&, POINT point) {
    const Item item = ItemAt(index);
    // Parts of the row that react to a double click come first; otherwise the row is activated as
    // by Enter.
    if (item && m_drawing.OnDoubleClick(point, List(), item, m_shownChannel)) {
        return;
    }
    OnActivate(index);
}

std::wstring CContactsTabDlg::GetAccessibleName() {
    return Text("hint", m_kind.hint);
}

std::wstring CContactsTabDlg::GetItemText(int index) {
    const Item item = ItemAt(index);
    if (!item) {
        return {};
    }
    std::wstring name;
    std::wstring status;
    // The record and the bold flag are results that BuildTexts also delivers; the plain text has
    // no use for them.
    CStatusRecord record;
    bool bold = false;
    m_drawing.BuildTexts(item, m_shownChannel, true, name, status, record, bold);
    return name + L" " + status;
}

RowLayout CContactsTabDlg::LiveLayout(int row, const Item& item) {
    const CListViewCtrl list(List());
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    list.GetItemRect(row, &rect, LVIR_BOUNDS);
    RECT client{};
    plat::GetClientRect(List(), &client);
    // The height comes from the row but the width from the client area, so a column of 1000 pixels
    // in a list of 250 is laid out to 250.
    rect.left = client.left;
    rect.right = client.right;
    const bool selected = (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    RowLayout layout;
    m_drawing.Layout(rect, item, m_shownChannel, true, true, true, m_drawing.IsReplayShown(item, selected),
                     CContactDrawing::IsSolo(item), CContactDrawing::IsMuted(item, m_shownChannel), layout);
    return layout;
}

// The tools of the logos of the rows in view, ids from 1.
void CContactsTabDlg::UpdateLogoTips() {
    // Clearing comes before the test for signing out, so no old tips remain during it.
    m_logoTips.Clear();
    const CListViewCtrl list(List());
    const int top = list.GetTopIndex();
    m_logoTips.SetTop(top);
    if (GetHost().IsSigningOut()) {
        return;
    }
    const auto contacts = m_client.GetBuddyList();
    const auto manager = contacts ? contacts->GetCrosslinkManager() : nullptr;
    const auto links = manager ? manager->GetList() : nullptr;
    // The count per page covers fully visible rows, and the added 1 takes in a row cut off at the
    // bottom. With top 10, a page of 8 and 30 items, rows 10 to 18 are visited; with 15 items the
    // loop stops after 14.
    const int end = std::min(GetItemCount(), top + list.GetCountPerPage() + 1);
    for (int row = std::max(top, 0); row < end; ++row) {
        const Item item = ItemAt(row);
        const std::wstring text =
            item ? contactsui::LogoTipText(*item, links ? *links : CCrosslinkManager::Links()) : std::wstring();
        if (!text.empty()) {
            m_logoTips.Add(List(), LiveLayout(row, item).logo, text);
        }
    }
}

// A change of many rows (a whole selection) updates the talk button once: one update waits per tab.
LRESULT CContactsTabDlg::OnNotify(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.hwndFrom != List()) {
        handled = false;
        return 0;
    }
    if (header.code == LVN_ITEMCHANGED) {
        // The key contains the tab's address, so two tabs do not replace each other's waiting
        // update.
        m_services.uiThread->PostFor(m_hWnd,
                                     "contacts-tab-talk-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                                     [this] { UpdateTalk(); });
        return 0;
    }
    LRESULT result = 0;
    handled = contactsui::OnTabListNotify(m_list, header, GetHost().IsSigningOut(), result);
    return result;
}

// The back button, else a command of the context menu about the menu's item (or the first selected row's).
LRESULT CContactsTabDlg::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    const int id = LOWORD(wParam);
    // The back button is tested before lParam, because its click may come from the control with a
    // handle or from SetSigningOut with 0.
    if (id == kBack) {
        if (HIWORD(wParam) == BN_CLICKED) {
            CloseChannelUsers();
        }
        return 0;
    }
    // Controls put their handle in lParam while menu commands leave it 0, so notifications of
    // other controls end here.
    if (lParam != 0) {
        handled = false;
        return 0;
    }
    Item item = m_menuItem.lock();
    // The remembered item may have gone since the menu opened, or no menu may have been used; the
    // first selected row then stands in.
    if (!item) {
        const Items selected = SelectedItems();
        item = selected.empty() ? nullptr : selected.front();
    }
    // Ending solo and leaving the emergency view concern no single contact, so they are dealt with
    // before an item is required.
    if (id == kRemoveSolo) {
        const auto solo = m_client.GetSoloManagerRef();
        if (solo && *solo) {
            (*solo)->Stop();
        }
    } else if (id == kExitEmergency) {
        m_client.ShowEmergencyList();
    } else if (item) {
        GetHost().OnContactCommand(0, id, item);
    }
    return 0;
}
