/*
 * Links blocked threads to the objects they wait on, and handles to shared objects. A registration
 * enters a waiter in each object's list, NotifyWaiters wakes those listed, and a woken thread
 * tests the objects again for itself. The lists and the table have no lock of their own, so the
 * kernel mutex must be held, also while a registration is destroyed.
 */
#include "platform/kernel/Kernel.h"

#include <algorithm>

#include "platform/kernel/BlockedThreads.h"

namespace plat::detail {

std::mutex& KernelMutex() {
    // Never destroyed: detached threads may still use it while static objects are torn down at exit.
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Drops one entry only: an object given twice to a wait lists the waiter twice, and the
// registration's destructor calls this once for each.
void Waitable::RemoveWaiter(Waiter* waiter) {
    auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
    if (it != m_waiters.end()) {
        m_waiters.erase(it);
    }
}

void Waitable::NotifyWaiters() {
    for (Waiter* waiter : m_waiters) {
        Wake(*waiter);
    }
}

WaiterRegistration::WaiterRegistration(Waiter& waiter, const std::vector<Waitable*>& objects)
    : m_waiter(waiter), m_objects(objects) {
    for (Waitable* object : m_objects) {
        object->AddWaiter(&m_waiter);
    }
}

WaiterRegistration::~WaiterRegistration() {
    for (Waitable* object : m_objects) {
        object->RemoveWaiter(&m_waiter);
    }
}

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object) {
    auto handle = reinterpret_cast<HANDLE>(m_next++ << 2);
    m_objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> HandleTable::Get(HANDLE handle) const {
    auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
}

bool HandleTable::Remove(HANDLE handle) {
    return m_objects.erase(handle) != 0;
}

HandleTable& Handles() {
    static auto* table = new HandleTable;
    return *table;
}

}  // namespace plat::detail
