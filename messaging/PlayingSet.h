#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "foundation/CLock.h"

namespace MESSAGING {

class CMessageBase;

// The messages being played, held weakly so that a message that goes stays no longer than its last reader's copy.
// Every change first drops the entries whose message is gone. Readers work on copies, so that no message runs, and
// none is freed, while the set's lock is held; the lock comes after a message's own lock and after the incoming
// table's. Any thread.
class PlayingSet {
public:
    using Message = std::shared_ptr<CMessageBase>;

    // The live entries, in the set's order.
    std::vector<Message> Copy() const;
    bool Contains(const CMessageBase* message) const;
    bool IsEmpty() const { return m_empty; }
    Message First() const;
    void Add(const Message& message);
    // Whether the message was there.
    bool Remove(const Message& message);

private:
    // By address, so that a message asks whether it plays without making a shared pointer to itself, which could
    // become its last owner under the lock.
    using Entries = std::map<const CMessageBase*, std::weak_ptr<CMessageBase>>;

    // With the lock held.
    void DropExpiredLocked();

    mutable THREAD_MISC::CLock m_lock;
    Entries m_entries;
    std::atomic<bool> m_empty{true};
};

}  // namespace MESSAGING
