/*
 * Keeps a message's recipients in two forms, a single slot and a list, and moves between them as
 * the count crosses one and two. The methods take the same lock, and the getters return copies, so
 * a caller's result is a snapshot.
 */
#include "messaging/RecipientHolder.h"

#include <algorithm>

#include "contacts/CItem.h"

namespace MESSAGING {

void RecipientHolder::Set(const Item& item) {
    THREAD_MISC::CGuard guard(m_lock);
    m_list.clear();
    m_single = item;
    m_count = item ? 1 : 0;
}

void RecipientHolder::Add(const Item& item) {
    if (!item) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    if (m_count == 0) {
        m_single = item;
    } else {
        // The second recipient moves the first into the list: after A then B, the list is A, B and
        // the slot stays A. Adding an item twice stores it twice.
        if (m_count == 1) {
            m_list.push_back(m_single);
        }
        m_list.push_back(item);
    }
    ++m_count;
}

void RecipientHolder::Remove(const Item& item) {
    if (!item) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    if (m_count == 1) {
        if (m_single == item) {
            m_single.reset();
            m_count = 0;
        }
        return;
    }
    const auto found = std::find(m_list.begin(), m_list.end(), item);
    if (found == m_list.end()) {
        return;
    }
    m_list.erase(found);
    // At least two entries stood here, so one remains for the slot. Removing A from A, B leaves B
    // in the slot, and the list is emptied.
    m_count = static_cast<std::uint32_t>(m_list.size());
    m_single = m_list.front();
    if (m_count == 1) {
        m_list.clear();
    }
}

std::uint32_t RecipientHolder::Count() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_count;
}

RecipientHolder::Item RecipientHolder::First() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_single;
}

std::vector<RecipientHolder::Item> RecipientHolder::All() {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_count == 1) {
        return {m_single};
    }
    return m_list;
}

}  // namespace MESSAGING
