#pragma once

#include <memory>
#include <string>

#include "platform/ui/Messages.h"

namespace BUDDY_ {
class CBuddyListSnapshot;
class CItem;
}  // namespace BUDDY_

// What a contact-list tab asks of its host, the contacts window. Called on the UI thread.
class ITabsCB {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Snapshot = std::shared_ptr<BUDDY_::CBuddyListSnapshot>;

    virtual ~ITabsCB() = default;

    virtual bool IsSigningOut() = 0;
    // The window's shared snapshots, read and replaced by the tabs.
    virtual Snapshot& GetContactsSnapshotRef() = 0;
    virtual Snapshot& GetCompanionRef() = 0;
    virtual Snapshot& GetThirdRef() = 0;
    // The contacts snapshot made anew from the contact list for the channel context, or emptied.
    virtual void RebuildContactsSnapshot(const Item& channel, bool clear) = 0;
    // The item's context menu at the screen point; the chosen command reaches `tab` as WM_COMMAND. With a channel
    // the item is a user listed in it; a user name given with a channel or group item offers talking to that user.
    virtual void ShowContactMenu(const Item& item, const Item& channel, const std::wstring& userName, bool markAnswered,
                                 plat::HWND tab, plat::POINT point) = 0;
    virtual void BuildContactMenu(const Item& item, const std::wstring& userName, plat::HMENU menu) = 0;
    virtual void BuildChannelMemberMenu(const Item& item, const Item& channel, plat::HMENU menu) = 0;
    // A menu command the tab does not handle itself.
    virtual void OnContactCommand(unsigned char flag, int command, const Item& item) = 0;
    // Back to the tab current before, selecting the item there; false when none is remembered.
    virtual bool ReturnToPreviousTab(const Item& item) = 0;
    // Empty while the search bar is hidden.
    virtual std::wstring GetSearchText() = 0;
    // Closes the search bar (true), or leaves the search field for the talk button (false).
    virtual void OnSearchKey(bool close) = 0;
    virtual bool IsCompactStyle() = 0;
    // The user manages the contact list.
    virtual bool IsManager() = 0;
    virtual void ClearSearch() = 0;
    // The window, the tab dialog and its children.
    virtual void RedrawAll() = 0;
    // While the host restores a saved selection, the selection a rebuild makes is not stored as the voice-activation
    // recipients.
    virtual bool IsRestoringSelection() = 0;
};
