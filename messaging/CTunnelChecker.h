#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/vocabulary/CaseFold.h"
#include "platform/kernel/Sync.h"

class CClient;

// A fixed number of slots, each a user name and a tunnel record; a slot with an empty name is free ("FuzzyMap" in
// its log lines). Names are compared without regard to case. Writers take the map's lock with a bounded number of
// tries, pausing 10 ms on the clock after each failed one; readers copy what they need under the same lock, so
// that none reads a slot while it is written. A writer that misses its tries logs the deadlock line and then waits
// for the lock, so that no removal is lost, and no insertion in the map that `waitAfterTries` marks; the other map
// gives up storing. Any thread.
template <class Value>
class CTunnelChecker {
public:
    using Record = std::shared_ptr<Value>;

    CTunnelChecker(CClient* controller, std::size_t slots, int tries, bool waitAfterTries)
        : m_controller(controller), m_slots(slots), m_tries(tries), m_waitAfterTries(waitAfterTries) {}

    // Stores in the first free slot; false, with the failed-to-store line, when none is free.
    bool Insert(const std::wstring& key, const Record& value);
    Record Find(const std::wstring& key) const;
    // The first record that `accept` takes.
    Record FindIf(const std::function<bool(Value& value)>& accept) const;
    // The record of the first occupied slot.
    Record First() const;
    void Remove(const std::wstring& key);
    void Clear();
    // The occupied slots' names and records, copied.
    std::vector<std::pair<std::wstring, Record>> Entries() const;

private:
    struct Slot {
        std::wstring key;
        Record value;
    };

    // Whether the writer got the lock; logs the deadlock line when it did not in its tries, and then waits for it
    // when `wait`.
    bool EnterForWriting(bool wait);
    // Empties every slot that `empty` picks; the records leave with the caller's copy, after the lock.
    std::vector<Record> EmptySlots(const std::function<bool(const Slot& slot)>& empty);

    CClient* const m_controller;
    std::vector<Slot> m_slots;
    const int m_tries;
    const bool m_waitAfterTries;
    mutable THREAD_MISC::CLock m_lock;
};

// The deadlock line, naming the calling thread, or the failed-to-store line.
namespace MESSAGING {
void LogTunnelMapLine(CClient* controller, bool deadlock);
}  // namespace MESSAGING

template <class Value>
bool CTunnelChecker<Value>::EnterForWriting(bool wait) {
    for (int attempt = 0; attempt < m_tries; ++attempt) {
        if (m_lock.TryEnter()) {
            return true;
        }
        plat::Sleep(10);
    }
    MESSAGING::LogTunnelMapLine(m_controller, true);
    if (!wait) {
        return false;
    }
    m_lock.Enter();
    return true;
}

template <class Value>
bool CTunnelChecker<Value>::Insert(const std::wstring& key, const Record& value) {
    if (!EnterForWriting(m_waitAfterTries)) {
        MESSAGING::LogTunnelMapLine(m_controller, false);
        return false;
    }
    bool stored = false;
    for (Slot& slot : m_slots) {
        if (slot.key.empty() && !key.empty()) {
            slot = Slot{key, value};
            stored = true;
            break;
        }
    }
    m_lock.Leave();
    if (!stored) {
        MESSAGING::LogTunnelMapLine(m_controller, false);
    }
    return stored;
}

template <class Value>
typename CTunnelChecker<Value>::Record CTunnelChecker<Value>::Find(const std::wstring& key) const {
    THREAD_MISC::CGuard guard(m_lock);
    for (const Slot& slot : m_slots) {
        if (!slot.key.empty() && IsEqualNoCase(slot.key, key)) {
            return slot.value;
        }
    }
    return nullptr;
}

template <class Value>
typename CTunnelChecker<Value>::Record CTunnelChecker<Value>::FindIf(
    const std::function<bool(Value& value)>& accept) const {
    for (auto& [key, value] : Entries()) {
        if (accept(*value)) {
            return value;
        }
    }
    return nullptr;
}

template <class Value>
typename CTunnelChecker<Value>::Record CTunnelChecker<Value>::First() const {
    THREAD_MISC::CGuard guard(m_lock);
    for (const Slot& slot : m_slots) {
        if (!slot.key.empty()) {
            return slot.value;
        }
    }
    return nullptr;
}

template <class Value>
void CTunnelChecker<Value>::Remove(const std::wstring& key) {
    EmptySlots([&](const Slot& slot) { return !slot.key.empty() && IsEqualNoCase(slot.key, key); });
}

template <class Value>
void CTunnelChecker<Value>::Clear() {
    EmptySlots([](const Slot&) { return true; });
}

template <class Value>
std::vector<typename CTunnelChecker<Value>::Record> CTunnelChecker<Value>::EmptySlots(
    const std::function<bool(const Slot& slot)>& empty) {
    std::vector<Record> removed;
    EnterForWriting(true);
    for (Slot& slot : m_slots) {
        if (empty(slot)) {
            removed.push_back(std::move(slot.value));
            slot = Slot{};
        }
    }
    m_lock.Leave();
    return removed;
}

template <class Value>
std::vector<std::pair<std::wstring, typename CTunnelChecker<Value>::Record>> CTunnelChecker<Value>::Entries() const {
    std::vector<std::pair<std::wstring, Record>> entries;
    THREAD_MISC::CGuard guard(m_lock);
    for (const Slot& slot : m_slots) {
        if (!slot.key.empty()) {
            entries.emplace_back(slot.key, slot.value);
        }
    }
    return entries;
}
