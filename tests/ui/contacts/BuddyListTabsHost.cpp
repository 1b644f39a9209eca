/*
 * Rebuilds a tab's two snapshots from the list for the current search text, or points both at one
 * shared empty snapshot when clearing or without a list.
 */
#include "tests/ui/contacts/BuddyListTabsHost.h"

#include <tuple>
#include <vector>

#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"

namespace test {

void BuddyListTabsHost::RebuildContactsSnapshot(const Item& channel, bool clear) {
    const auto list = m_list();
    if (clear || !list) {
        m_snapshot = m_companion =
            std::make_shared<BUDDY_::CBuddyListSnapshot>(nullptr, false, false, std::vector<Item>());
        return;
    }
    std::tie(m_snapshot, m_companion) = list->MakeFilteredSnapshot(true, true, channel, search);
}

}  // namespace test
