#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace BUDDY_ {
class CItem;
}

namespace contactsui {

using Item = std::shared_ptr<BUDDY_::CItem>;
using Items = std::vector<Item>;

// Push-to-talk may address 1 to 1000 recipients.
constexpr int kMaxTalkRecipients = 1000;

// How many recipients push-to-talk would address: a shown channel counts one while it is online and not
// listen-only; otherwise each selected item counts as the windows' counters count it (none while signing out).
int CountTalkRecipients(const Items& selected, const Item& shownChannel, bool signingOut, bool manager);
bool IsTalkAllowed(int recipients);

// The voice-activation recipients as stored: each selected item's key followed by ";", in row order.
std::string VoxContactKeys(const Items& selected);

// Whom a press addresses: a shown channel that qualifies (alone, and only while it has users online), else the
// qualifying selected items; the sole group is the one selected group when no qualifying other item is selected.
// An item qualifies when `onlyAvailable` is off, the user is a manager, or it is available.
void CollectTalkTargets(const Items& selected, const Item& shownChannel, bool onlyAvailable, bool manager,
                        std::set<Item>& targets, Item& soleGroup);

// Whom a press on the recents tab addresses: each selected contact that qualifies as above, and a selected channel
// only while it is a member of the contact list; no other conversation.
void CollectRecentTalkTargets(const Items& selected, bool onlyAvailable, bool manager, std::set<Item>& targets);

// The items that were selected before a rebuild, looked up by kind and name without regard to case, each matched
// at most as often as it was collected: a rebuild re-selects its rows in one pass over the new rows.
class SelectionMatch {
public:
    explicit SelectionMatch(const Items& collected);

    // True when the item is one collected and not yet used up; uses it.
    bool Take(const BUDDY_::CItem& item);
    bool IsEmpty() const { return m_left.empty(); }

private:
    static std::wstring KeyOf(const BUDDY_::CItem& item);

    std::unordered_map<std::wstring, int> m_left;
};

}  // namespace contactsui
