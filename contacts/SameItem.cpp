/*
 * Reduces an item to three yes-or-no answers and compares these before the name. IsSameItem passes
 * its second item's kind and name to IsItemOf, so both share one rule.
 */
#include "contacts/SameItem.h"

#include "contacts/CItem.h"

namespace BUDDY_ {

ItemKind KindOf(const CItem& item) {
    return {item.IsContactItem(), item.IsGroup(), item.IsMultiUser()};
}

bool IsItemOf(const CItem& item, ItemKind kind, std::wstring_view name) {
    const ItemKind own = KindOf(item);
    return own.contactItem == kind.contactItem && own.group == kind.group && own.multiUser == kind.multiUser &&
           item.HasName(name);
}

bool IsSameItem(const CItem& a, const CItem& b) {
    return IsItemOf(a, KindOf(b), b.GetName());
}

}  // namespace BUDDY_
