#pragma once

#include "net/CIPWatchDog.h"
#include "platform/net/IpHelper.h"

class CLogger;

// A watchdog over the system's address-change notification; every notification counts as a change.
class CIPWatchDogImplBase : public CIPWatchDog {
public:
    // Arms itself; `log` may be null.
    explicit CIPWatchDogImplBase(CLogger* log);
    ~CIPWatchDogImplBase() override;
    CIPWatchDogImplBase(const CIPWatchDogImplBase&) = delete;
    CIPWatchDogImplBase& operator=(const CIPWatchDogImplBase&) = delete;

    void Arm() override;
    // Forgets the notification in flight; it can no longer be seen.
    void Cancel() override;
    bool Poll() override;
    bool HasChanged() override;

protected:
    CLogger* Logger() const { return m_log; }
    plat::OVERLAPPED& Overlapped() { return m_overlapped; }

private:
    CLogger* m_log;
    plat::OVERLAPPED m_overlapped;
};
