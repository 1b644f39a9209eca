/*
 * Tracks messages by address through weak references, so being in the set keeps none alive. One
 * lock guards the map; readers skip expired entries, while Add and Remove erase them and then
 * refresh m_empty.
 */
#include "messaging/PlayingSet.h"

#include "messaging/CMessageBase.h"

namespace MESSAGING {

std::vector<PlayingSet::Message> PlayingSet::Copy() const {
    std::vector<Message> live;
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& [address, entry] : m_entries) {
        if (Message message = entry.lock()) {
            live.push_back(std::move(message));
        }
    }
    return live;
}

bool PlayingSet::Contains(const CMessageBase* message) const {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = m_entries.find(message);
    // The pointer serves only as a key and is not dereferenced; an expired entry counts as absent.
    return found != m_entries.end() && !found->second.expired();
}

PlayingSet::Message PlayingSet::First() const {
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& [address, entry] : m_entries) {
        if (Message message = entry.lock()) {
            return message;
        }
    }
    return nullptr;
}

void PlayingSet::Add(const Message& message) {
    if (!message) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    DropExpiredLocked();
    m_entries[message.get()] = message;
    // Entries that expire later do not update m_empty until the next Add or Remove.
    m_empty = m_entries.empty();
}

bool PlayingSet::Remove(const Message& message) {
    THREAD_MISC::CGuard guard(m_lock);
    DropExpiredLocked();
    // A null message removes nothing, yet the expired entries are still dropped.
    const bool removed = message && m_entries.erase(message.get()) != 0;
    m_empty = m_entries.empty();
    return removed;
}

// The caller must hold m_lock and refresh m_empty afterwards.
void PlayingSet::DropExpiredLocked() {
    std::erase_if(m_entries, [](const auto& entry) { return entry.second.expired(); });
}

}  // namespace MESSAGING
