/*
 * Confirms a notification by comparing the current address table, as a set, with the one kept from
 * the last successful read that differed, so order and duplicates do not matter.
 */
#include "net/CIPWatchDogImplFull.h"

#include <vector>

#include "foundation/CLogger.h"
#include "platform/kernel/Thread.h"

CIPWatchDogImplFull::CIPWatchDogImplFull(CLogger* log) : CIPWatchDogImplBase(log) {}

void CIPWatchDogImplFull::Cancel() {
    plat::CancelIPChangeNotify(&Overlapped());
    CIPWatchDogImplBase::Cancel();
}

bool CIPWatchDogImplFull::HasChanged() {
    std::vector<plat::DWORD> table;
    if (const plat::DWORD error = plat::GetIpAddrTable(table, true); error != plat::ERROR_SUCCESS) {
        if (CLogger* log = Logger()) {
            Log(log, kLogError, L"Can't enum local addresses: err 0x%X, GLE0x%X", error, plat::GetLastError());
        }
        // An unreadable table counts as a change; the stored set stays for the next comparison.
        return true;
    }
    std::set<plat::DWORD> addresses(table.begin(), table.end());
    if (addresses == m_addresses) {
        return false;
    }
    m_addresses = std::move(addresses);
    return true;
}
