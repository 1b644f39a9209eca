#pragma once

#include <string_view>

namespace BUDDY_ {

class CItem;

// What the list's linear look-ups compare besides the name: two items are the same when their contact-item,
// group and multi-user answers agree and their names are equal without regard to case.
struct ItemKind {
    bool contactItem;
    bool group;
    bool multiUser;
};

constexpr ItemKind kContactKind{true, false, false};
constexpr ItemKind kChannelKind{true, false, true};
constexpr ItemKind kGroupKind{false, true, true};

ItemKind KindOf(const CItem& item);
bool IsItemOf(const CItem& item, ItemKind kind, std::wstring_view name);
bool IsSameItem(const CItem& a, const CItem& b);

}  // namespace BUDDY_
