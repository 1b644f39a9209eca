/*
 * Matches replies to those who wait for them, by message id and under one lock. Insert makes a
 * wait, after which the reply and the subscription may come in either order. Route hands a reply
 * to an attached subscription or keeps it in the wait, and Attach hands over what was kept. Expire
 * removes the waits whose time ran out, and NextDue tells when that is next needed.
 */
#include "net/ReplyWaitTable.h"

#include <algorithm>

#include "foundation/CTimedLock.h"
#include "foundation/ClientLog.h"
#include "net/CSocketSubscription.h"
#include "net/DueTicks.h"
#include "net/NewestById.h"

void ReplyWaitTable::Insert(const std::string& id, std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    net::InsertNewest(m_waits, CReplyWait{id, {}, now, CReplyWait::kDefaultTimeoutMs, {}});
}

void ReplyWaitTable::Attach(const std::string& id, const std::shared_ptr<CSocketSubscription>& subscription,
                            std::uint32_t timeoutMs, std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto it = net::FindNewest(m_waits, id);
    if (it == m_waits.end()) {
        const std::uint32_t timeout = timeoutMs == 0 ? CReplyWait::kDefaultTimeoutMs : timeoutMs;
        net::InsertNewest(m_waits, CReplyWait{id, subscription, now, timeout, {}});
        return;
    }
    it->tick = now;
    it->timeoutMs = timeoutMs;
    if (it->replies.empty()) {
        it->subscription = subscription;
        return;
    }
    for (const auto& [envelope, length] : it->replies) {
        subscription->OnPacket(envelope, length);
    }
    it->replies.clear();
    it->subscription.reset();
}

void ReplyWaitTable::Forget(const std::string& id) {
    THREAD_MISC::CGuard guard(m_lock);
    net::EraseNewest(m_waits, id);
}

void ReplyWaitTable::Detach(const std::string& id) {
    THREAD_MISC::CGuard guard(m_lock);
    net::DetachNewest(m_waits, id);
}

void ReplyWaitTable::Expire(std::uint64_t now, const std::atomic<bool>& stop) {
    // Declared before the guard and so destroyed after it: a subscription whose last reference
    // ends up here is destroyed once the lock is free.
    std::vector<std::shared_ptr<CSocketSubscription>> told;
    CTimedLock guard(m_lock, stop, L"Kill old read requests", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return;
    }
    std::erase_if(m_waits, [&](const CReplyWait& wait) {
        // With tick 1000 and a time-out of 500 the wait lives at 1500 and ends at 1501, the tick
        // NextDue gives for it.
        const bool expired = now > wait.tick + wait.timeoutMs;
        if (expired) {
            // The wait holds its subscription weakly; when that is gone, the wait is dropped
            // without telling anyone.
            if (auto subscription = wait.subscription.lock()) {
                subscription->OnReadFailed(ConnectionResult::ServerError);
                told.push_back(std::move(subscription));
            }
        }
        return expired;
    });
}

std::uint64_t ReplyWaitTable::NextDue(const std::atomic<bool>& stop) {
    CTimedLock guard(m_lock, stop, L"Next read request", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        // Without the lock the answer is 0, a tick already reached, rather than net::kNeverDue.
        return 0;
    }
    std::uint64_t due = net::kNeverDue;
    for (const auto& wait : m_waits) {
        due = std::min(due, wait.tick + wait.timeoutMs + 1);
    }
    return due;
}

bool ReplyWaitTable::Route(const std::string& id, const SharedBytes& envelope, std::size_t length, std::uint64_t now,
                           const std::atomic<bool>& stop) {
    std::shared_ptr<CSocketSubscription> told;
    CTimedLock guard(m_lock, stop, L"Route reply", foundation::ClientLogger(m_client));
    // False here means the lock was not got, though a wait may exist.
    if (!guard.IsAcquired()) {
        return false;
    }
    const auto it = net::FindNewest(m_waits, id);
    if (it == m_waits.end()) {
        return false;
    }
    it->tick = now;
    told = it->subscription.lock();
    if (told) {
        told->OnPacket(envelope, length);
        // One reply uses up the attachment. The wait itself stays with a fresh tick, and the next
        // reply is kept in its list until another Attach.
        it->subscription.reset();
    } else {
        it->replies.emplace_back(envelope, length);
    }
    return true;
}
