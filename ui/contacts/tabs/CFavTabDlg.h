#pragma once

#include <cstddef>

#include "platform/toolkit/controls/CommonControls.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

namespace BUDDY_ {
class CHiddenGroup;
}

// The favourites tab: the members of the contact list's favourites group in the user's own order, filtered by the
// window's search text. Its rows, keys, menu, selection and talking are the contacts tab's; it shows no channel's
// users (Enter and a double click on a channel or group hand the command to the window), rebuilds only while it is
// the current tab, and its rows are dragged to reorder the favourites or out of the list to remove them.
//
// A child dialog of template 393, made and owned by the contacts window. Used on the UI thread.
class CFavTabDlg : public CContactsTabDlg {
public:
    static constexpr int kList = 1112;
    static constexpr int kConnect = 32805;
    static constexpr int kShowUsers = 32806;

    CFavTabDlg(const Services& services, ITabsCB& host);

    // IContactsActions
    bool ShowChannelUsers(const Item&) override { return false; }

    // CContactsCb
    void OnActivate(int index) override;
    void OnDrop(int index) override;
    bool IsReorderDrag() override { return true; }
    bool CanDrag(int index) override;

    // CListViewHostDialog
    void OnItemDoubleClick(int index, const plat::RECT& row, plat::POINT point) override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    Snapshot& DisplayedSnapshot() override { return m_snapshot; }
    void RebuildSnapshot() override;
    bool IsSearching() override;

private:
    bool OnBeginDrag(const plat::NMHDR& header);
    std::shared_ptr<BUDDY_::CHiddenGroup> Favourites() const;
    // A row of the shown snapshot as a place in the group's member order; below the last row, the end.
    std::size_t MemberPosition(int row, const BUDDY_::CHiddenGroup& favourites);
    void RebuildIfCountDiffers();

    Snapshot m_snapshot;
};
