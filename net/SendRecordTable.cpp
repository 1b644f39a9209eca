/*
 * Holds outgoing messages until they are confirmed, run out of sends or grow too old. Insert,
 * Forget and Detach take the plain lock; the methods with a stop flag take a timed guard and leave
 * the records alone when it is not acquired. TransmitDue advances the send count and next send
 * time that DropFinished and NextDue later judge by.
 */
#include "net/SendRecordTable.h"

#include <algorithm>
#include <memory>

#include "foundation/CTimedLock.h"
#include "foundation/ClientLog.h"
#include "net/CDuplicateFilter.h"
#include "net/CSocketSubscription.h"
#include "net/DueTicks.h"
#include "net/NewestById.h"

void SendRecordTable::Insert(CSendRecord record) {
    THREAD_MISC::CGuard guard(m_lock);
    net::InsertNewest(m_records, std::move(record));
}

void SendRecordTable::Forget(const std::string& id) {
    THREAD_MISC::CGuard guard(m_lock);
    net::EraseNewest(m_records, id);
}

void SendRecordTable::Detach(const std::string& id) {
    THREAD_MISC::CGuard guard(m_lock);
    net::DetachNewest(m_records, id);
}

void SendRecordTable::DropFinished(std::uint64_t now, const std::atomic<bool>& stop) {
    // Declared before the guard and so destroyed after it: a last reference collected here is
    // released once the lock is free.
    std::vector<std::shared_ptr<CSocketSubscription>> told;
    CTimedLock guard(m_lock, stop, L"Kill invalid/idle incoming connections", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return;
    }
    std::erase_if(m_records, [&](const CSendRecord& record) {
        // A record created at tick 1000 is too old from tick 31001. One whose sends ran out is
        // kept until its next send time, which leaves the last transmission a full resend interval
        // to be confirmed.
        const bool finished = now > record.created + kMaxAgeMs ||
                              (record.sentOnce && now >= record.nextSend && record.sendCount >= record.maxSends);
        if (finished) {
            if (auto subscription = record.subscription.lock()) {
                subscription->OnSendFailed(ConnectionResult::ServerError);
                told.push_back(std::move(subscription));
            }
        }
        return finished;
    });
}

// Does not compare sendCount with maxSends: an exhausted record that is due is transmitted again
// unless DropFinished removed it first. The callback runs with the lock held.
void SendRecordTable::TransmitDue(std::uint64_t now, const std::atomic<bool>& stop,
                                  const std::function<int(const CSendRecord&)>& transmit) {
    CTimedLock guard(m_lock, stop, L"Send outgoing messages", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return;
    }
    for (auto& record : m_records) {
        if (now < record.nextSend) {
            continue;
        }
        const int transmissions = transmit(record);
        if (transmissions > 0) {
            record.sendCount += static_cast<std::uint32_t>(transmissions);
            record.sentOnce = true;
            record.nextSend = now + CSendRecord::kResendIntervalMs;
        }
    }
}

// A record falls due at its next send, which is also when one whose sends ran out is dropped, and at the latest when
// it grows too old. One that could not be sent stays due: the receiving thread tries again in each cycle.
std::uint64_t SendRecordTable::NextDue(const std::atomic<bool>& stop) {
    CTimedLock guard(m_lock, stop, L"Next outgoing message", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return 0;
    }
    std::uint64_t due = net::kNeverDue;
    for (const auto& record : m_records) {
        // The extra 1 matches the strict comparison in DropFinished, which still keeps a record at
        // exactly created + kMaxAgeMs.
        due = std::min({due, record.nextSend, record.created + kMaxAgeMs + 1});
    }
    return due;
}

void SendRecordTable::Confirm(const std::string& cid, const std::string& rid, bool json, const CDuplicateFilter& filter,
                              const std::atomic<bool>& stop) {
    std::shared_ptr<CSocketSubscription> told;
    CTimedLock guard(m_lock, stop, L"Confirm delivery", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return;
    }
    const auto it = net::FindNewest(m_records, cid);
    if (it == m_records.end()) {
        return;
    }
    // A matching reply id is enough by itself. Without one, only a JSON envelope can confirm, and
    // a repeat the filter already holds leaves the record waiting.
    if (it->replyId != rid && (!json || filter.Contains(cid, rid))) {
        return;
    }
    told = it->subscription.lock();
    if (told) {
        told->OnDelivered();
    }
    m_records.erase(it);
}
