/*
 * Keeps weak pointers to messages in arrival order: Push appends, PopFront takes from the front,
 * and most removals pass a test to RemoveIf. Each change ends with UpdateEmptyLocked under the
 * lock, so the flag behind IsEmpty agrees with the deque whenever the lock is free. Locking an
 * entry can make this code the message's last owner, so such pointers live in locals declared
 * before the guard and are released after it.
 */
#include "app/controller/CTimedMessageQueue.h"

#include <set>

#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "messaging/CMessageIn.h"
#include "messaging/MessageMatch.h"

namespace controller {

namespace {

// The key of the contact a message came from; empty without one.
std::string SenderKeyOf(MESSAGING::CMessageIn& message) {
    const auto sender = message.GetRecipient();
    return sender ? sender->GetKey() : std::string();
}

}  // namespace

CTimedMessageQueue::CTimedMessageQueue(CClient* controller) : m_controller(controller) {}

void CTimedMessageQueue::Push(const Message& message) {
    if (!message) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_entries.push_back(message);
    // Set while the lock is held, so PopFront on another thread cannot hand the message out before
    // it is marked.
    message->SetQueued(true);
    UpdateEmptyLocked();
}

CTimedMessageQueue::Message CTimedMessageQueue::PopFront() {
    Message front;
    int expired = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        while (!front && !m_entries.empty()) {
            // With two expired entries ahead of a live one, all three leave the deque, the live
            // one is returned and expired is 2, which gives two log lines after unlocking.
            front = m_entries.front().lock();
            m_entries.pop_front();
            expired += front ? 0 : 1;
        }
        UpdateEmptyLocked();
    }
    for (int i = 0; i < expired; ++i) {
        LogToClient(m_controller, 2, L"Queued message expired!");
    }
    return front;
}

std::size_t CTimedMessageQueue::GetCount() const {
    THREAD_MISC::CGuard guard(m_lock);
    // Counts expired entries too, so PopFront may return null although the count was above zero.
    return m_entries.size();
}

void CTimedMessageQueue::Clear() {
    THREAD_MISC::CGuard guard(m_lock);
    m_entries.clear();
    UpdateEmptyLocked();
}

void CTimedMessageQueue::RemoveMessage(const Message& message) {
    // Compares addresses, so an equal but separate message stays, and a null argument matches
    // nothing.
    RemoveIf([&message](MESSAGING::CMessageIn& queued) { return &queued == message.get(); });
}

void CTimedMessageQueue::RemoveByName(const std::wstring& name) {
    RemoveIf(
        [&name](MESSAGING::CMessageIn& queued) {
            const auto sender = queued.GetRecipient();
            if (!sender || sender->GetName() != name) {
                return false;
            }
            // Changing the message inside the test is sound only because a match is always
            // removed, and the limit of 1 ends the walk there.
            queued.SetQueued(false);
            return true;
        },
        1);
}

void CTimedMessageQueue::RemoveMatching(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact) {
        return;
    }
    const std::string key = contact->GetKey();
    RemoveIf([&key](MESSAGING::CMessageIn& queued) { return SenderKeyOf(queued) == key; });
}

void CTimedMessageQueue::RemoveByText(const std::string& id) {
    if (id.empty()) {
        return;
    }
    RemoveIf([&id](MESSAGING::CMessageIn& queued) { return MESSAGING::Matches(queued, nullptr, id); });
}

void CTimedMessageQueue::RemoveFinished() {
    RemoveIf([](MESSAGING::CMessageIn& queued) { return queued.IsPlaybackDone(); });
}

void CTimedMessageQueue::KeepNewestPerSender() {
    std::vector<Message> held;
    THREAD_MISC::CGuard guard(m_lock);
    std::set<std::string> seen;
    // Walks from the back, so the first message met of each sender is the newest. For A1, B1, A2
    // it keeps A2 and B1 and erases A1.
    for (auto entry = m_entries.end(); entry != m_entries.begin();) {
        --entry;
        Message message = entry->lock();
        const std::string key = message ? SenderKeyOf(*message) : std::string();
        held.push_back(std::move(message));
        // Entries without a sender key, expired ones included, are kept, since they cannot be told
        // apart by sender.
        if (!key.empty() && !seen.insert(key).second) {
            // The erase returns the entry behind the removed one, already visited; the decrement
            // at the top of the loop then steps to the next older one.
            entry = m_entries.erase(entry);
        }
    }
    UpdateEmptyLocked();
}

void CTimedMessageQueue::RemoveIf(const std::function<bool(MESSAGING::CMessageIn&)>& remove, std::size_t limit) {
    // Declared before the guard: a message whose last owner let go meanwhile is freed after the lock is left.
    std::vector<Message> held;
    THREAD_MISC::CGuard guard(m_lock);
    for (auto entry = m_entries.begin(); entry != m_entries.end() && limit != 0;) {
        Message message = entry->lock();
        // Runs under the queue's lock and in the middle of the walk, so the test must not change
        // the queue: that would invalidate the iterator. Expired entries are not tested and stay
        // for PopFront to drop.
        const bool removed = message && remove(*message);
        held.push_back(std::move(message));
        if (removed) {
            entry = m_entries.erase(entry);
            --limit;
        } else {
            ++entry;
        }
    }
    UpdateEmptyLocked();
}

}  // namespace controller
