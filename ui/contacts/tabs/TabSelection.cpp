/*
 * Works out whom a push-to-talk press reaches from a tab's selected rows, and helps restore a
 * selection after a rebuild. The talk functions keep no state: a shown channel is looked at before
 * the selection, and the collecting functions empty the caller's set before filling it.
 * SelectionMatch stands apart: it counts the old items by key when built, and Take uses those
 * counts up.
 */
#include "ui/contacts/tabs/TabSelection.h"

#include "contacts/CChannel.h"
#include "contacts/ItemIconState.h"
#include "contacts/SameItem.h"
#include "foundation/vocabulary/CaseFold.h"

namespace contactsui {

namespace {

bool Qualifies(const Item& item, bool onlyAvailable, bool manager) {
    return !onlyAvailable || manager || item->IsAvailable();
}

}  // namespace

int CountTalkRecipients(const Items& selected, const Item& shownChannel, bool signingOut, bool manager) {
    if (shownChannel) {
        const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(shownChannel);
        // The conditional binds last, so the whole test yields 1 or 0. An item that is not a
        // CChannel skips the listen-only test.
        return shownChannel->GetOnlineCount() != 0 && !(channel && channel->IsListenOnly()) ? 1 : 0;
    }
    int count = 0;
    if (!signingOut) {
        for (const auto& item : selected) {
            count += GetItemIconState(item, manager);
        }
    }
    return count;
}

bool IsTalkAllowed(int recipients) {
    return recipients >= 1 && recipients <= kMaxTalkRecipients;
}

std::string VoxContactKeys(const Items& selected) {
    std::string keys;
    for (const auto& item : selected) {
        keys += item->GetKey() + ";";
    }
    return keys;
}

void CollectTalkTargets(const Items& selected, const Item& shownChannel, bool onlyAvailable, bool manager,
                        std::set<Item>& targets, Item& soleGroup) {
    targets.clear();
    soleGroup.reset();
    const auto qualifies = [&](const Item& item) { return Qualifies(item, onlyAvailable, manager); };
    // A shown channel that qualifies ends the search even with nobody online, leaving no targets;
    // one that does not qualify falls through to the selection.
    if (shownChannel && qualifies(shownChannel)) {
        if (shownChannel->GetOnlineCount() != 0) {
            targets.insert(shownChannel);
        }
        return;
    }
    Item group;
    int groups = 0;
    bool others = false;
    for (const auto& item : selected) {
        const bool isGroup = item->IsGroup();
        if (isGroup) {
            ++groups;
            group = item;
        }
        // Groups are counted before this test, so a single unavailable group can become the sole
        // group while the targets stay empty.
        if ((isGroup || item->IsContactItem() || item->IsMultiUser()) && qualifies(item)) {
            targets.insert(item);
            others = others || !isGroup;
        }
    }
    if (groups == 1 && !others) {
        soleGroup = group;
    }
}

void CollectRecentTalkTargets(const Items& selected, bool onlyAvailable, bool manager, std::set<Item>& targets) {
    targets.clear();
    for (const auto& item : selected) {
        if (item->IsMultiUser()) {
            const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
            if (channel && channel->IsInList()) {
                targets.insert(item);
            }
        } else if (item->IsContactItem() && Qualifies(item, onlyAvailable, manager)) {
            targets.insert(item);
        }
    }
}

SelectionMatch::SelectionMatch(const Items& collected) {
    for (const auto& item : collected) {
        ++m_left[KeyOf(*item)];
    }
}

std::wstring SelectionMatch::KeyOf(const BUDDY_::CItem& item) {
    const BUDDY_::ItemKind kind = BUDDY_::KindOf(item);
    // The three digits keep the kinds apart: an item that is only a contact gets "100" before its
    // folded name, so a group of the same name does not match it.
    std::wstring key{wchar_t(L'0' + kind.contactItem), wchar_t(L'0' + kind.group), wchar_t(L'0' + kind.multiUser)};
    return key + foundation::FoldCase(item.GetName());
}

bool SelectionMatch::Take(const BUDDY_::CItem& item) {
    const auto found = m_left.find(KeyOf(item));
    if (found == m_left.end()) {
        return false;
    }
    // Two equal keys allow two matches, and a third finds no entry. Erasing at zero is also what
    // lets IsEmpty turn true.
    if (--found->second == 0) {
        m_left.erase(found);
    }
    return true;
}

}  // namespace contactsui
