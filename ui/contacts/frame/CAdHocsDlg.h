/*
 * Answers the whole tab interface with inline stubs that keep no state, so the calls need no
 * order. Callers have to cope with a null window handle and null items.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ui/contacts/lists/CContactsTabDlgBase.h"

// A tab without a window, so that the contacts window treats its tabs alike: every operation does nothing, answers
// false, zero or an empty item or title. It never becomes current.
class CAdHocsDlg : public CContactsTabDlgBase {
public:
    using CContactsTabDlgBase::CContactsTabDlgBase;

    // CClientDialog
    plat::SIZE GetInitialSize() override { return {0, 0}; }
    plat::SIZE GetMinimumSize() override { return {0, 0}; }
    void FocusDefaultControl() override {}
    plat::HWND GetHwnd() override { return nullptr; }
    bool PreTranslateMessage(plat::MSG&) override { return false; }
    void Show(bool) override {}
    void Refresh() override {}
    void UpdateTexts() override {}

    // CContactsTabDlgBase
    int GetTitle(std::wstring& title) override {
        // Cleared, because the caller's string may still hold another title.
        title.clear();
        return 0;
    }
    bool IsTabEnabled() override { return false; }
    // CTabIconManager::DrawBadge draws nothing for -1, whereas 0 would be a real frame.
    int GetTabIconIndex() override { return -1; }
    std::wstring GetTitleText() override { return {}; }
    void SetCompactStyle(bool) override {}
    void SetListAvailable(bool) override {}
    void SetSigningOut(bool) override {}
    void UpdateEmptyNotice() override {}
    void Activate() override {}
    void Deactivate() override {}
    // Both arrays stay as the caller left them, so they need values before the call.
    void GetActivity(unsigned char[3], unsigned char[3]) override {}

    // IContactsActions
    void RepaintAll() override {}
    void OnItemChanged(const Item&, int) override {}
    void Redraw() override {}
    Item GetFocusedItem() override { return {}; }
    // Emptied, so that a reused vector does not pass off earlier items as this tab's selection.
    void GetSelectedItems(std::vector<Item>& items) override { items.clear(); }
    // Unlike GetSelectedItems this leaves its arguments alone: targets already in the set stay
    // there.
    void GetTalkTargets(std::set<Item>&, Item&, Item&, bool) override {}
    bool SelectItem(const Item&, bool, bool, bool, bool) override { return false; }
    Item GetShownChannel() override { return {}; }
    bool ShowChannelUsers(const Item&) override { return false; }
    void CloseChannelUsers() override {}
    void RewindAnimations() override {}
};
