#include "platform/kernel/Sync.h"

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
    event->Publish(set);
    return true;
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
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const std::uint64_t deadline = DeadlineAfter(milliseconds);
    std::unique_lock lock(detail::KernelMutex());
    detail::HeldObjects held;
    if (!held.Hold(count, handles)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const auto& objects = held.Objects();
    detail::Waiter waiter;
    detail::WaiterRegistration registration(waiter, objects);
    for (;;) {
        const DWORD index = detail::TrySatisfy(objects, waitAll);
        if (index < count) {
            return WAIT_OBJECT_0 + index;
        }
        if (GetClock().TickMs() >= deadline) {
            return WAIT_TIMEOUT;
        }
        detail::Block(lock, waiter, deadline);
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
    while (GetClock().TickMs() < deadline) {
        detail::Block(lock, waiter, deadline);
    }
}

}  // namespace plat
