/*
 * Implements events, waits and sleeps over the shared kernel objects. A wait resolves its handles,
 * registers one waiter with the objects behind them, then alternates between testing them and
 * blocking until something wakes it; a sleep does the same with a deadline alone. Testing and
 * changing state both happen under the kernel mutex, so a signal cannot slip in between finding an
 * object unsignalled and starting to block.
 */
#include "platform/kernel/Sync.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/EventObject.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

// Changes the event's state, then lets a shared event tell the other processes that hold it.
bool ChangeEvent(HANDLE handle, bool set) {
    std::shared_ptr<detail::EventObject> event;
    {
        std::lock_guard lock(detail::KernelMutex());
        event = detail::GetObject<detail::EventObject>(handle);
        if (!event) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (set) {
            event->Set();
        } else {
            event->Reset();
        }
    }
    // Called once the mutex is released; the shared pointer keeps the event alive even if its
    // handle is closed in between.
    event->Publish(set);
    return true;
}

// Index of the first signalled object, consumed; `count` when the wait is not yet satisfied.
DWORD TrySatisfy(const std::vector<detail::Waitable*>& objects, bool waitAll) {
    const auto count = static_cast<DWORD>(objects.size());
    if (waitAll) {
        // Every object is tested before any is consumed: if the second of two auto-reset events is
        // unset, the first must keep its signal for another wait.
        for (auto* object : objects) {
            if (!object->IsSignalled()) {
                return count;
            }
        }
        for (auto* object : objects) {
            object->Consume();
        }
        return 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->IsSignalled()) {
            objects[i]->Consume();
            return i;
        }
    }
    return count;
}

}  // namespace

HANDLE CreateEvent(bool manualReset, bool initialState) {
    std::lock_guard lock(detail::KernelMutex());
    return detail::Handles().Add(std::make_shared<detail::EventObject>(manualReset, initialState));
}

bool SetEvent(HANDLE event) {
    return ChangeEvent(event, true);
}

bool ResetEvent(HANDLE event) {
    return ChangeEvent(event, false);
}

bool CloseHandle(HANDLE handle) {
    std::lock_guard lock(detail::KernelMutex());
    if (!detail::Handles().Remove(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
    return detail::WaitForObjects(count, handles, waitAll, milliseconds, nullptr);
}

DWORD detail::WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                             detail::ExtraWait* extra) {
    // The extra object takes one of the 64 places, so a wait that has one accepts at most 63
    // handles.
    const DWORD total = count + (extra ? 1 : 0);
    if (total == 0 || total > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const std::uint64_t deadline = DeadlineAfter(milliseconds);
    std::unique_lock lock(detail::KernelMutex());
    // Owns the objects for the length of the wait, so that CloseHandle on another thread cannot
    // destroy one that `objects` still points to.
    std::vector<std::shared_ptr<detail::KernelObject>> held;
    std::vector<detail::Waitable*> objects;
    for (DWORD i = 0; i < count; ++i) {
        held.push_back(detail::Handles().Get(handles[i]));
        if (!held.back()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(held.back().get());
    }
    if (extra) {
        objects.push_back(&extra->Object());
    }
    detail::Waiter waiter;
    waiter.readable = extra ? extra->ReadableDescriptor() : -1;
    waiter.objects = &objects;
    // Declared after the lock, so it is destroyed first and takes the waiter off the objects'
    // lists while the mutex is still held.
    detail::WaiterRegistration registration(waiter, objects);
    for (;;) {
        // Objects are tested before the time, so a signal wins over a deadline reached at the same
        // moment, and a wait whose deadline has already passed still gets one test.
        const DWORD index = TrySatisfy(objects, waitAll);
        if (index < total) {
            return WAIT_OBJECT_0 + index;
        }
        const std::uint64_t now = GetClock().TickMs();
        const std::uint64_t due = extra ? extra->DueTick() : kNoDeadline;
        // A due tick is reported under the extra object's index: with two handles that is
        // WAIT_OBJECT_0 + 2, even when waitAll is set and the handles are unsignalled.
        if (due <= now) {
            return WAIT_OBJECT_0 + count;
        }
        if (now >= deadline) {
            return WAIT_TIMEOUT;
        }
        detail::Block(lock, waiter, std::min(deadline, due));
    }
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    const std::uint64_t deadline = DeadlineAfter(milliseconds);
    std::unique_lock lock(detail::KernelMutex());
    detail::Waiter waiter;
    // An early wake-up, such as VirtualClock::WakeAll causes, only leads to another look at the
    // clock.
    while (GetClock().TickMs() < deadline) {
        detail::Block(lock, waiter, deadline);
    }
}

}  // namespace plat
