#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/contacts/lists/ITabsCB.h"

namespace BUDDY_ {
class CBuddyList;
}

namespace test {

// The contacts window as far as a tab asks it, over a real contact list: its snapshots are the list's own filtered
// snapshots (sorted by rank, groups first) for the search text set here; menus and commands go nowhere.
class BuddyListTabsHost : public ITabsCB {
public:
    using ListGetter = std::function<std::shared_ptr<BUDDY_::CBuddyList>()>;

    explicit BuddyListTabsHost(ListGetter list) : m_list(std::move(list)) {}

    bool IsSigningOut() override { return false; }
    Snapshot& GetContactsSnapshotRef() override { return m_snapshot; }
    Snapshot& GetCompanionRef() override { return m_companion; }
    Snapshot& GetThirdRef() override { return m_third; }
    void RebuildContactsSnapshot(const Item& channel, bool clear) override;
    void ShowContactMenu(const Item&, const Item&, const std::wstring&, bool, plat::HWND, plat::POINT) override {}
    void BuildContactMenu(const Item&, const std::wstring&, plat::HMENU) override {}
    void BuildChannelMemberMenu(const Item&, const Item&, plat::HMENU) override {}
    void OnContactCommand(unsigned char, int, const Item&) override {}
    bool ReturnToPreviousTab(const Item&) override { return false; }
    std::wstring GetSearchText() override { return search; }
    void OnSearchKey(bool) override {}
    bool IsCompactStyle() override { return false; }
    bool IsManager() override { return false; }
    void ClearSearch() override { search.clear(); }
    void RedrawAll() override {}
    bool IsRestoringSelection() override { return false; }

    std::wstring search;

private:
    const ListGetter m_list;
    Snapshot m_snapshot;
    Snapshot m_companion;
    Snapshot m_third;
};

}  // namespace test
