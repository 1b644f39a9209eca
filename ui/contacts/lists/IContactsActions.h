#pragma once

#include <memory>
#include <set>
#include <vector>

namespace BUDDY_ {
class CItem;
}

// The actions on the list of a contact-list tab: every tab implements them, and the contacts window passes most of
// them to its current tab. Called on the UI thread.
class IContactsActions {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    virtual ~IContactsActions() = default;

    // Repaints the tab and every child window, asynchronously.
    virtual void RepaintAll() = 0;
    // By `kind`, rebuilds the list, redraws the item's row or re-opens the channel's users.
    virtual void OnItemChanged(const Item& item, int kind) = 0;
    virtual void Redraw() = 0;
    // Empty while signing out.
    virtual Item GetFocusedItem() = 0;
    // In row order.
    virtual void GetSelectedItems(std::vector<Item>& items) = 0;
    // Whom a push-to-talk press addresses; with `onlyAvailable` unavailable contacts are left out unless the user is
    // a manager.
    virtual void GetTalkTargets(std::set<Item>& targets, Item& soleGroup, Item& third, bool onlyAvailable) = 0;
    virtual bool SelectItem(const Item& item, bool deselectOthers, bool ensureVisible, bool focusList,
                            bool synchronous) = 0;
    // The channel whose users the tab lists, or empty.
    virtual Item GetShownChannel() = 0;
    virtual bool ShowChannelUsers(const Item& channel) = 0;
    virtual void CloseChannelUsers() = 0;
    // The outgoing markers' animations back to their first frame.
    virtual void RewindAnimations() = 0;
};
