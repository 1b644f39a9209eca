#pragma once

#include <set>

#include "net/CIPWatchDogImplBase.h"
#include "platform/kernel/Types.h"

// A watchdog that confirms each notification against the set of local IPv4 addresses seen last, so that a
// notification leaving the addresses as they were is not reported. The set starts empty: the first check reports
// a change whenever the computer has an address.
class CIPWatchDogImplFull : public CIPWatchDogImplBase {
public:
    explicit CIPWatchDogImplFull(CLogger* log);

    // Cancels the notification in flight, then forgets it.
    void Cancel() override;
    bool HasChanged() override;

private:
    std::set<plat::DWORD> m_addresses;
};
