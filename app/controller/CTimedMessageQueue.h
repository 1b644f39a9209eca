#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"

class CClient;

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {
class CMessageIn;
}

namespace controller {

// The incoming voice messages waiting for their turn to play, oldest first. It holds them weakly: the message
// manager owns them, and a message it dropped meanwhile is skipped when its turn comes. Filled on the message
// manager's thread, emptied on the UI thread and trimmed by the link's receiving thread, hence its lock, which is
// taken before a message's own and never held while logging or freeing a message.
class CTimedMessageQueue {
public:
    using Message = std::shared_ptr<MESSAGING::CMessageIn>;

    explicit CTimedMessageQueue(CClient* controller);

    // Appends the message and marks it queued; a null message is ignored.
    void Push(const Message& message);
    // The oldest message that still exists, taken out; null when none is left.
    Message PopFront();
    std::size_t GetCount() const;
    // Read without the lock by those that only need a hint.
    bool IsEmpty() const { return m_empty; }
    void Clear();
    void RemoveMessage(const Message& message);
    // The first message from the contact named `name`, which is no longer marked queued.
    void RemoveByName(const std::wstring& name);
    // Every message from `contact`.
    void RemoveMatching(const std::shared_ptr<BUDDY_::CItem>& contact);
    // Every message whose id is `id`, ignoring case; an empty id removes nothing.
    void RemoveByText(const std::string& id);
    // Every message that has nothing left to play.
    void RemoveFinished();
    // Of each sender's messages only the newest stays.
    void KeepNewestPerSender();

private:
    using Entry = std::weak_ptr<MESSAGING::CMessageIn>;

    // Removes the entries of existing messages that `remove` picks, up to `limit` of them.
    void RemoveIf(const std::function<bool(MESSAGING::CMessageIn&)>& remove, std::size_t limit = SIZE_MAX);
    void UpdateEmptyLocked() { m_empty = m_entries.empty(); }

    CClient* m_controller;
    mutable THREAD_MISC::CLock m_lock;
    std::deque<Entry> m_entries;
    std::atomic<bool> m_empty{true};
};

}  // namespace controller
