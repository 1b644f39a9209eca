/*
 * Lets the instances of one network find each other through a named event that is both marker and
 * message: its existence shows that an instance runs, its signalled state asks that instance to
 * show itself. CheckSingleInstance comes first; a start it tells to end may retry with TakeOver,
 * and the one that keeps the event polls it with TakeActivation.
 */
#include "app/entry/StartEvents.h"

#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/ipc/NamedEvent.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

namespace {

constexpr std::size_t kEventNameLength = 12;

// A zero timeout polls without blocking; a null event counts as not signalled.
bool IsSignalled(plat::HANDLE event) {
    return event != nullptr && plat::WaitForSingleObject(event, 0) == plat::WAIT_OBJECT_0;
}

}  // namespace

bool ExitRequestEvent::IsSet() const {
    return IsSignalled(m_event.Get());
}

std::wstring SingleInstance::EventName(const std::wstring& networkName) {
    const std::string bytes = foundation::WideToUtf16LeBytes(networkName);
    return Utf8ToWide(Md5Hex(bytes.data(), bytes.size()).substr(0, kEventNameLength));
}

plat::HANDLE SingleInstance::OpenEvent(const std::wstring& networkName, bool& existed) {
    const plat::HANDLE event = plat::CreateNamedEvent(EventName(networkName));
    // The last error must be read before another call can change it; a failed creation counts as
    // no other instance.
    existed = event != nullptr && plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
    return event;
}

bool SingleInstance::CheckSingleInstance(const std::wstring& networkName, bool allowMultipleInstances) {
    bool existed = false;
    const plat::HANDLE event = OpenEvent(networkName, existed);
    if (existed && !allowMultipleInstances) {
        plat::SetEvent(event);
        plat::CloseHandle(event);
        return true;
    }
    m_event.emplace(event);
    return false;
}

bool SingleInstance::TakeOver(const std::wstring& networkName) {
    bool existed = false;
    const plat::HANDLE event = OpenEvent(networkName, existed);
    if (existed) {
        // Closed at once, since a handle kept open here would itself keep the event existing and
        // make later tries fail.
        plat::CloseHandle(event);
        return false;
    }
    m_event.emplace(event);
    return true;
}

bool SingleInstance::TakeActivation() {
    if (!m_event || !IsSignalled(m_event->Get())) {
        return false;
    }
    // The named event resets only by hand: one request shows the window once.
    plat::ResetEvent(m_event->Get());
    return true;
}
