/*
 * Walks a private copy of the manager's list, so the reordering that reported results cause cannot
 * make this walk skip or repeat an entry.
 */
#include "net/CLSIterator.h"

#include "foundation/CLogger.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"

CLSIterator::CLSIterator(std::shared_ptr<CLSManager> manager, CLogger* log)
    : m_manager(std::move(manager)), m_log(log) {
    m_manager->Snapshot(m_snapshot);
}

CNetworkLocation CLSIterator::Next() {
    return AtEnd() ? CNetworkLocation() : m_snapshot[m_position++];
}

void CLSIterator::ReportResult(const CNetworkLocation& address, bool failed) {
    m_manager->OnResult(address, failed);
    // The success after a failure is logged too: failed, ok, ok logs the first two.
    if (failed || m_lastFailed) {
        Log(m_log, failed ? kLogError : kLogInfo, L"ls %s result %s",
            Utf8ToWide(FormatAddress(address.address, 0, false, true)), failed ? L"FAILED" : L"ok");
    }
    m_lastFailed = failed;
}
