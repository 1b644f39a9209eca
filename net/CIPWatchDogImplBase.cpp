/*
 * Keeps one address-change request outstanding, with the event handle doubling as the armed flag:
 * a null handle means disarmed, and arming twice does nothing. Polling tests the event without
 * blocking.
 */
#include "net/CIPWatchDogImplBase.h"

#include "platform/kernel/Sync.h"

CIPWatchDogImplBase::CIPWatchDogImplBase(CLogger* log) : m_log(log) {
    Arm();
}

CIPWatchDogImplBase::~CIPWatchDogImplBase() {
    Cancel();
}

void CIPWatchDogImplBase::Arm() {
    if (m_overlapped.hEvent) {
        return;
    }
    m_overlapped.hEvent = plat::CreateEvent(true, false);
    // A notification that cannot start leaves the watchdog armed but silent, as a failed wait would.
    plat::NotifyAddrChange(&m_overlapped);
}

void CIPWatchDogImplBase::Cancel() {
    if (!m_overlapped.hEvent) {
        return;
    }
    plat::CloseHandle(m_overlapped.hEvent);
    m_overlapped.hEvent = nullptr;
}

bool CIPWatchDogImplBase::Poll() {
    if (!m_overlapped.hEvent || plat::WaitForSingleObject(m_overlapped.hEvent, 0) != plat::WAIT_OBJECT_0) {
        return false;
    }
    // The handle must be cleared first, or Arm would return early. Re-arming precedes the check,
    // so a change during HasChanged signals the new event.
    plat::CloseHandle(m_overlapped.hEvent);
    m_overlapped.hEvent = nullptr;
    Arm();
    return HasChanged();
}

bool CIPWatchDogImplBase::HasChanged() {
    return true;
}
