#pragma once

// Shared state of the kernel stand-ins: one process-wide mutex guards every kernel object, handle, window and
// message queue, and every blocked thread waits on its own condition variable under that mutex, so a signal,
// a posted message or an advance of the virtual clock wakes exactly the threads that may now proceed.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/Clock.h"
#include "platform/kernel/Types.h"

namespace plat::detail {

std::mutex& KernelMutex();

class Waitable;

// One thread's wait, on its own condition variable. The rest is what the layer knows of the wait while the thread
// is blocked (see BlockedThreads.h).
struct Waiter {
    std::condition_variable cv;
    // Blocked and not yet woken.
    bool blocked = false;
    std::uint64_t deadline = kNoDeadline;
    // The waiting thread is one the layer started.
    bool started = false;
    // A descriptor whose readability wakes the wait from outside the layer (the socket poller's thread), -1 for none:
    // while it is readable the thread is about to run and does not count as idle.
    int readable = -1;
    // The objects the wait watches, asked whether something outside the layer is about to signal one of them.
    const std::vector<Waitable*>* objects = nullptr;
};

// Anything a thread can block on. All members are used with the kernel mutex held.
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool IsSignalled() const = 0;
    // Called when a wait is satisfied by this object (an auto-reset event resets here).
    virtual void Consume() {}
    // Whether a thread outside the layer (the socket poller's) is about to signal the object, its cause being there
    // already: a thread waiting for it is about to run and does not count as idle.
    virtual bool IsAboutToBeSignalled() const { return false; }

    void AddWaiter(Waiter* waiter) { m_waiters.push_back(waiter); }
    void RemoveWaiter(Waiter* waiter);
    void NotifyWaiters();

private:
    std::vector<Waiter*> m_waiters;
};

// Registers one waiter with several objects for the length of a scope.
class WaiterRegistration {
public:
    WaiterRegistration(Waiter& waiter, const std::vector<Waitable*>& objects);
    ~WaiterRegistration();
    WaiterRegistration(const WaiterRegistration&) = delete;
    WaiterRegistration& operator=(const WaiterRegistration&) = delete;

private:
    Waiter& m_waiter;
    std::vector<Waitable*> m_objects;
};

// A kernel object behind a HANDLE.
class KernelObject : public Waitable {};

// Handle values are never reused, so a stale handle is recognised rather than aliasing a newer object.
class HandleTable {
public:
    HANDLE Add(std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> Get(HANDLE handle) const;
    bool Remove(HANDLE handle);

private:
    std::map<HANDLE, std::shared_ptr<KernelObject>> m_objects;
    std::uintptr_t m_next = 1;
};

// Returns the table; call with the kernel mutex held.
HandleTable& Handles();

// What a wait watches besides its handles: a thread's message queue, say, and the tick at which it has something
// due. Both are asked with the kernel mutex held.
class ExtraWait {
public:
    virtual Waitable& Object() = 0;
    virtual std::uint64_t DueTick() = 0;
    // The descriptor whose readability satisfies the wait (Waiter::readable), -1 for none.
    virtual int ReadableDescriptor() { return -1; }

protected:
    ~ExtraWait() = default;
};

// WaitForMultipleObjects, with `extra` (when given) as one more object after the handles, satisfied too once its
// due tick has come.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, ExtraWait* extra);

template <class T>
std::shared_ptr<T> GetObject(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(Handles().Get(handle));
}

}  // namespace plat::detail
