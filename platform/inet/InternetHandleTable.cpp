/*
 * Hands out numeric handles for shared objects and looks them up again under one mutex. Closing a
 * handle removes only that entry, then cancels its object and the descendants, whose own handles
 * stay in the table until they are closed too.
 */
#include "platform/inet/InternetHandleTable.h"

#include <vector>

namespace plat::detail {

InternetHandleTable& InternetHandleTable::Instance() {
    // Never destroyed, so that a thread still closing handles at exit finds it.
    static auto* table = new InternetHandleTable;
    return *table;
}

HINTERNET InternetHandleTable::Add(std::shared_ptr<InternetObject> object) {
    std::lock_guard lock(m_mutex);
    // Counting up before use makes the first handle 1, so 0 stays free to mean null.
    const std::uintptr_t value = ++m_last;
    m_objects.emplace(value, std::move(object));
    return reinterpret_cast<HINTERNET>(value);
}

std::shared_ptr<InternetObject> InternetHandleTable::Find(HINTERNET handle) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == m_objects.end() ? nullptr : found->second;
}

bool InternetHandleTable::Close(HINTERNET handle) {
    std::vector<std::shared_ptr<InternetObject>> cancelled;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == m_objects.end()) {
            return false;
        }
        const std::shared_ptr<InternetObject> closed = found->second;
        m_objects.erase(found);
        cancelled.push_back(closed);
        for (const auto& [value, object] : m_objects) {
            if (object->IsWithin(*closed)) {
                cancelled.push_back(object);
            }
        }
    }
    // Done after the lock is released, so Cancel can take other locks without holding up the
    // table; the shared pointers keep the objects alive meanwhile.
    for (const auto& object : cancelled) {
        object->Cancel();
    }
    return true;
}

}  // namespace plat::detail
