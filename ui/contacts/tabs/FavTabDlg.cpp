#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CChannel.h"
#include "contacts/CHiddenGroup.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "ui/contacts/tabs/CFavTabDlg.h"

using namespace plat;

namespace {

constexpr int kFavouritesImage = 3;

}  // namespace

CFavTabDlg::CFavTabDlg(const Services& services, ITabsCB& host)
    : CContactsTabDlg(
          services, host,
          {393, kList, "favs", L"Favorites", kFavouritesImage, L"Favorite contacts list", "empty_list",
           L"No favorites\nRight-click on contact or channel to add to favorites.", L"Favorite not found", true}) {}

// The favourites rebuild only while current; a menu command that changed the favourites rebuilds them at once.
bool CFavTabDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) {
    if (message == UM_REBUILD && !IsActive()) {
        result = 0;
        return true;
    }
    if (message == WM_NOTIFY && OnBeginDrag(*reinterpret_cast<const NMHDR*>(lParam))) {
        result = 0;
        return true;
    }
    const bool handled = CContactsTabDlg::ProcessWindowMessage(hwnd, message, wParam, lParam, result, mapId);
    if (message == WM_COMMAND && lParam == 0) {
        RebuildIfCountDiffers();
    }
    return handled;
}

// The list view's own drag detection: a hold keeps the mouse, else the selected favourites are dragged.
bool CFavTabDlg::OnBeginDrag(const NMHDR& header) {
    if (header.hwndFrom != List() || header.code != LVN_BEGINDRAG) {
        return false;
    }
    if (IsHoldRunning()) {
        ListControl().Recapture();
    } else {
        ListControl().BeginDrag(reinterpret_cast<const NMLISTVIEW&>(header).ptAction);
    }
    return true;
}

void CFavTabDlg::RebuildSnapshot() {
    const auto list = Client().GetBuddyList();
    const auto favourites = list ? list->GetFavourites() : nullptr;
    m_snapshot =
        favourites ? list->MakeFilteredSnapshot(false, false, favourites, GetHost().GetSearchText()).first : nullptr;
}

bool CFavTabDlg::IsSearching() {
    return !GetHost().GetSearchText().empty();
}

std::shared_ptr<BUDDY_::CHiddenGroup> CFavTabDlg::Favourites() const {
    const auto list = Client().GetBuddyList();
    return list ? list->GetFavourites() : nullptr;
}

void CFavTabDlg::RebuildIfCountDiffers() {
    const auto favourites = Favourites();
    if (favourites && static_cast<std::size_t>(GetItemCount()) != favourites->GetMemberCount()) {
        Post(UM_REBUILD, 0, 0);
    }
}

// A channel not connected is connected, a connected one or a group shows its users: both by the window.
void CFavTabDlg::OnActivate(int index) {
    const Item item = ItemAt(index);
    if (!item || !(item->IsMultiUser() || item->IsGroup())) {
        return;
    }
    const auto channel = item->IsGroup() ? nullptr : std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    GetHost().OnContactCommand(0, channel && channel->GetStatusCode() == 0 ? kConnect : kShowUsers, item);
}

// While searching a double click picks the favourite and closes the search bar.
void CFavTabDlg::OnItemDoubleClick(int index, const RECT& row, POINT point) {
    if (ItemAt(index) && !GetHost().GetSearchText().empty()) {
        SelectOnly(index, false);
        Post(UM_SEARCH_KEY, kSearchKeyCode, 0);
        return;
    }
    CContactsTabDlg::OnItemDoubleClick(index, row, point);
}

bool CFavTabDlg::CanDrag(int index) {
    return index >= 0 && index < GetItemCount();
}

// Dropped outside the list the dragged favourites leave the group; on a row they move before it, below the last
// row to the end.
void CFavTabDlg::OnDrop(int index) {
    const Items dragged = SelectedItems();
    const auto favourites = Favourites();
    if (!favourites || dragged.empty()) {
        return;
    }
    if (index < 0) {
        for (const Item& item : dragged) {
            favourites->RemoveMember(item);
        }
    } else {
        favourites->AddMembersAndResort(dragged, MemberPosition(index, *favourites));
    }
    CListViewCtrl(List()).SetItemState(-1, 0, LVIS_SELECTED);
    Refresh();
}

// While a search filters the rows, a row's number is not its item's place among the members.
std::size_t CFavTabDlg::MemberPosition(int row, const BUDDY_::CHiddenGroup& favourites) {
    const auto members = favourites.GetMembers();
    const Item item = row < GetItemCount() ? ItemAt(row) : nullptr;
    const auto found = item ? std::ranges::find(members, item) : members.end();
    return static_cast<std::size_t>(found - members.begin());
}
