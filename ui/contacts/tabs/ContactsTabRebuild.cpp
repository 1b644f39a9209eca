/*
 * Keeps a contacts tab's list in step with the host's snapshot and carries selection, focus and
 * talk recipients across a rebuild. The list view is given only a row count and row states; what a
 * row stands for is looked up by its number in the current snapshot. A rebuild therefore notes the
 * selected items first, replaces the snapshot under m_lock, then finds the items again at their
 * new rows. Selection requests and item changes reach the window as messages, and a rebuild asked
 * for during a thumb drag waits until the thumb is let go.
 */
#include "client/CClient.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CChannel.h"
#include "contacts/SameItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/TabSelection.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;

// The copy is made under m_lock and read after it is released, so a rebuild can replace the
// displayed snapshot meanwhile. Code that already holds m_lock, as in OnRebuild(), uses
// DisplayedSnapshot() instead.
CContactsTabDlg::Snapshot CContactsTabDlg::TakeSnapshot() {
    const std::lock_guard guard(m_lock);
    return DisplayedSnapshot();
}

// Takes no lock itself and gives a reference into the host: the caller must hold m_lock while
// using it.
CContactsTabDlg::Snapshot& CContactsTabDlg::DisplayedSnapshot() {
    return GetHost().GetContactsSnapshotRef();
}

void CContactsTabDlg::RebuildSnapshot() {
    GetHost().RebuildContactsSnapshot(m_shownChannel, m_client.IsGatewayMode());
}

// A row of -1, as GetNextItem() answers for "none", gives null, so its result can be passed in
// unchecked.
CContactsTabDlg::Item CContactsTabDlg::ItemAt(int row) {
    const auto snapshot = TakeSnapshot();
    return snapshot && row >= 0 ? snapshot->GetItem(row) : nullptr;
}

int CContactsTabDlg::RowOf(const Item& item) {
    const auto snapshot = TakeSnapshot();
    return snapshot ? snapshot->IndexOf(item) : -1;
}

int CContactsTabDlg::GetItemCount() {
    const auto snapshot = TakeSnapshot();
    return snapshot ? snapshot->GetCount() : 0;
}

CContactsTabDlg::Items CContactsTabDlg::SelectedItems() {
    Items items;
    const CListViewCtrl list(List());
    // The search starts after the row it is given, so -1 begins at row 0 and each found row leads
    // on to the next.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        if (auto item = ItemAt(row)) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

void CContactsTabDlg::SelectOnly(int row, bool ensureVisible) {
    const CListViewCtrl list(List());
    // A row number of -1 applies the state to all rows, which clears the old selection before the
    // one row is set.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (ensureVisible) {
        list.EnsureVisible(row, false);
    }
}

// The list made anew from the host's snapshot, keeping the selection of the items still there.
LRESULT CContactsTabDlg::OnRebuild(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // Replacing rows under a dragged thumb is put off. However many requests arrive meanwhile,
    // OnScrollTracking() posts a single rebuild, with both parameters 0.
    if (m_tracking != kIdle) {
        m_tracking = kRebuildPending;
        return 0;
    }
    if (WaitsForRoleRecord(lParam)) {
        return 0;
    }
    const bool signingOut = GetHost().IsSigningOut();
    // Must come before RebuildSnapshot(): selected rows are turned into items through the snapshot
    // they were selected in, and the same numbers may name other items in the next one. A sign-out
    // with wParam set drops the selection.
    const Items collected = signingOut && wParam ? Items() : SelectedItems();
    const Item focused = !signingOut && !wParam ? ItemAt(CListViewCtrl(List()).GetNextItem(-1, LVNI_FOCUSED)) : nullptr;
    Snapshot snapshot;
    {
        const std::lock_guard guard(m_lock);
        RebuildSnapshot();
        snapshot = DisplayedSnapshot();
    }
    // A shown group without any rows is left as if the back button had been clicked, and the rest
    // of the rebuild is skipped.
    if (m_shownChannel && m_shownChannel->IsGroup() && (!snapshot || snapshot->GetCount() == 0)) {
        Post(WM_COMMAND, MAKEWPARAM(kBack, BN_CLICKED), 0, 200);
        return 0;
    }
    // Runs after the guard's scope has ended, since ApplySnapshot() takes m_lock again through
    // TakeSnapshot().
    ApplySnapshot(collected, focused, signingOut);
    UpdateLogoTips();
    UpdateEmptyNotice();
    plat::InvalidateRect(m_hWnd, nullptr, false);
    AfterRebuild(signingOut);
    return 0;
}

// A shown channel's rows wait for its role record, unless the rebuild is asked to go on (119).
bool CContactsTabDlg::WaitsForRoleRecord(LPARAM lParam) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(m_shownChannel);
    if (!channel || m_shownChannel->IsGroup() || m_roleRecordSettled) {
        return false;
    }
    RequestRoleRecord(channel);
    // Read after the request: if that leaves no wait running, the rows can be built at once.
    if (!m_roleWait) {
        return false;
    }
    SetBusy(true);
    // The tab is already marked busy here, even when the caller's value lets the rebuild go on.
    return lParam != kEvenWhileWaiting;
}

// Sets the count and the selection only: rows are painted from the snapshot when shown. Each collected item is
// found through a hash of kind and name, so that a rebuild is one pass over the rows.
void CContactsTabDlg::ApplySnapshot(const Items& collected, const Item& focused, bool signingOut) {
    const auto snapshot = TakeSnapshot();
    // Signing out empties the list whatever the snapshot holds. A null snapshot also gives 0,
    // which is why the loop below can use it without a check.
    const int count = signingOut || !snapshot ? 0 : snapshot->GetCount();
    RECT client{};
    plat::GetClientRect(List(), &client);
    const CListViewCtrl list(List());
    m_list.FitColumns(true, client.right, client.bottom, count);
    // LVSICF_NOSCROLL keeps the scroll position when the count changes.
    list.SetItemCountEx(count, LVSICF_NOSCROLL);
    m_list.FitColumns(false, client.right, client.bottom, count);
    // The list view keeps states by row number, so they have to be moved to where the items are
    // now. If rows 2 and 5 were selected and a new item sorts in at row 0, rows 3 and 6 get
    // selected, 2 and 5 are cleared, and `first` becomes 3.
    if (!collected.empty() || focused) {
        contactsui::SelectionMatch match(collected);
        int first = -1;
        for (int row = 0; row < count; ++row) {
            const Item item = snapshot->GetItem(row);
            const bool selected = item && match.Take(*item);
            const bool isFocused = item && focused && BUDDY_::IsSameItem(*item, *focused);
            const UINT state = (selected ? LVIS_SELECTED : 0) | (isFocused ? LVIS_FOCUSED : 0);
            // Rows already in the right state are left alone, which spares a change notification
            // for each of them.
            if (list.GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED) != state) {
                list.SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
            }
            if (selected && first < 0) {
                first = row;
            }
        }
        if (m_active) {
            UpdateTalk();
        }
        if (first >= 0) {
            list.EnsureVisible(first, false);
        }
    }
    // The rows may have moved under a resting mouse. The old hover is forgotten and a move at the
    // present cursor position works it out again.
    m_hover = {};
    POINT cursor = GetCursorPos();
    plat::ScreenToClient(List(), &cursor);
    OnMouseMove(cursor.x, cursor.y);
}

void CContactsTabDlg::AfterRebuild(bool signingOut) {
    // A search text of three or more characters that leaves one row picks that row and goes on as
    // the search key does: "ann" with one hit does so, "an" does not. The talk update is not
    // posted on this path.
    if (!signingOut && GetHost().GetSearchText().size() > 2 && m_active && GetItemCount() == 1) {
        SelectOnly(0, true);
        Post(UM_SEARCH_KEY, kSearchKeyCode, 0);
        return;
    }
    Post(UM_UPDATE_TALK, 0, 0);
}

LRESULT CContactsTabDlg::OnUpdateTalk(UINT, WPARAM, LPARAM, bool&) {
    UpdateTalk();
    return 0;
}

// The talk button is allowed for 1 to 1000 recipients; while voice activation runs and its state is saved, the
// selection becomes its recipients.
void CContactsTabDlg::UpdateTalk() {
    // An inactive tab must not change the talk button or the voice activation recipients, which
    // follow the active tab's selection.
    if (!m_active) {
        return;
    }
    const Items selected = SelectedItems();
    const int count =
        contactsui::CountTalkRecipients(selected, m_shownChannel, GetHost().IsSigningOut(), GetHost().IsManager());
    m_talkButton.setTalkAllowed(contactsui::IsTalkAllowed(count));
    const auto settings = m_client.GetSettings();
    // Nothing is stored while the host is restoring a selection, so a half-restored one does not
    // replace the saved recipients.
    if (m_client.IsSignedIn() && m_client.IsVoxActive() && settings && settings->GetSaveVoxState() &&
        !GetHost().IsRestoringSelection()) {
        settings->SetVoxContact(contactsui::VoxContactKeys(selected));
    }
}

// The request waits in m_selectionRequest, since a message has no room for it; a later request
// takes the place of one not yet handled. When posted, the result says only that the message was
// queued; when synchronous, it says whether the item was found.
bool CContactsTabDlg::SelectItem(const Item& item, bool deselectOthers, bool ensureVisible, bool focusList,
                                 bool synchronous) {
    {
        const std::lock_guard guard(m_lock);
        m_selectionRequest = {item, deselectOthers, ensureVisible};
    }
    if (!synchronous) {
        return plat::PostMessage(m_hWnd, UM_SELECT, focusList, 0);
    }
    int found = 0;
    // The address of a local can be passed because SendMessage returns only after OnSelect() has
    // finished with it.
    plat::SendMessage(m_hWnd, UM_SELECT, focusList, reinterpret_cast<LPARAM>(&found));
    return found != 0;
}

LRESULT CContactsTabDlg::OnSelect(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    SelectionRequest request;
    {
        const std::lock_guard guard(m_lock);
        request = std::exchange(m_selectionRequest, {});
    }
    // The row is looked up now and not when the request was made, so a rebuild in between cannot
    // select the wrong row.
    const int row = RowOf(request.item);
    if (row < 0) {
        return 0;
    }
    const CListViewCtrl list(List());
    if (request.deselectOthers) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
    }
    if (request.ensureVisible) {
        list.EnsureVisible(row, false);
    }
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Null for a posted request, whose sender no longer waits for an answer.
    if (lParam) {
        *reinterpret_cast<int*>(lParam) = 1;
    }
    if (wParam && plat::IsWindowVisible(List())) {
        plat::SetFocus(List());
    }
    return 0;
}

void CContactsTabDlg::OnItemChanged(const Item& item, int kind) {
    // Held weakly: if the item is gone by the time the message is handled, lock() gives null and
    // the change is ignored.
    m_changedItem = item;
    plat::PostMessage(m_hWnd, UM_ITEM_CHANGED, 1, kind);
}

LRESULT CContactsTabDlg::OnItemChangedMessage(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const Item item = m_changedItem.lock();
    if (wParam != 1 || !item) {
        return 0;
    }
    const bool shown = m_shownChannel && BUDDY_::IsSameItem(*item, *m_shownChannel);
    switch (lParam) {
        case 1: {
            if (shown) {
                plat::InvalidateRect(m_hWnd, nullptr, false);
            }
            const int row = RowOf(item);
            // The changed item need not have a row here, for example when it is the shown channel
            // itself.
            if (row >= 0) {
                CListViewCtrl(List()).RedrawItems(row, row);
                plat::SendMessage(List(), LVM_UPDATE, static_cast<WPARAM>(row), 0);
                plat::UpdateWindow(List());
            }
            break;
        }
        case 0:
            Refresh();
            break;
        case 2:
            // The cast makes both branches void, as the conditional operator requires with
            // Refresh() on the other side.
            shown ? static_cast<void>(Post(UM_REOPEN_CHANNEL, 0, 0)) : Refresh();
            break;
        default:
            RepaintAll();
            break;
    }
    return 0;
}

void CContactsTabDlg::RepaintAll() {
    plat::PostMessage(m_hWnd, UM_REPAINT, 1, 0);
}

void CContactsTabDlg::Redraw() {
    plat::InvalidateRect(List(), nullptr, false);
    if (m_shownChannel) {
        plat::InvalidateRect(m_hWnd, nullptr, false);
    }
}

// Also remembers the answer in m_menuItem. That is reset first, so that while signing out no
// earlier item stays behind.
CContactsTabDlg::Item CContactsTabDlg::GetFocusedItem() {
    m_menuItem.reset();
    if (GetHost().IsSigningOut()) {
        return nullptr;
    }
    Item item = ItemAt(CListViewCtrl(List()).GetNextItem(-1, LVNI_FOCUSED));
    m_menuItem = item;
    return item;
}

// Items the caller already put in are kept; the selection serves only when there are none.
void CContactsTabDlg::GetSelectedItems(std::vector<Item>& items) {
    if (items.empty()) {
        items = SelectedItems();
    }
}

void CContactsTabDlg::GetTalkTargets(std::set<Item>& targets, Item& soleGroup, Item& third, bool onlyAvailable) {
    third.reset();
    contactsui::CollectTalkTargets(SelectedItems(), m_shownChannel, onlyAvailable, GetHost().IsManager(), targets,
                                   soleGroup);
}

// The flags are OR-ed in, so bits the caller has set remain. One recipient still connecting and
// another connected set both flags[1] and flags[2].
void CContactsTabDlg::GetActivity(unsigned char flags[3], unsigned char[3]) {
    const auto add = [&flags](const BUDDY_::CItem& item) {
        flags[0] |= item.HasIncomingActivity() ? 1 : 0;
        flags[1] |= item.IsOutgoingRecipient() && item.IsConnectPending() ? 1 : 0;
        flags[2] |= item.IsOutgoingRecipient() && !item.IsConnectPending() ? 1 : 0;
    };
    if (const auto snapshot = TakeSnapshot()) {
        for (int row = 0; row < snapshot->GetCount(); ++row) {
            if (const auto item = snapshot->GetItem(row)) {
                add(*item);
            }
        }
    }
    // The shown channel is counted apart from the rows, which come from the snapshot.
    if (m_shownChannel && m_shownChannel->IsMultiUser()) {
        add(*m_shownChannel);
    }
    Redraw();
}

// The thumb let go: the focus goes to the top row in view, and a rebuild that waited runs now.
void CContactsTabDlg::OnScrollTracking(bool tracking) {
    if (tracking) {
        // A repeated notice during the drag must not turn kRebuildPending back into kThumbDragged,
        // or the waiting rebuild would be lost.
        if (m_tracking == kIdle) {
            m_tracking = kThumbDragged;
        }
        return;
    }
    const CListViewCtrl list(List());
    list.SetItemState(-1, 0, LVIS_FOCUSED);
    list.SetItemState(list.GetTopIndex(), LVIS_FOCUSED, LVIS_FOCUSED);
    const bool pending = m_tracking == kRebuildPending;
    // Back to idle before the rebuild is handled; otherwise OnRebuild() would put it off again.
    m_tracking = kIdle;
    if (pending) {
        Post(UM_REBUILD, 0, 0);
    }
}
