#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/SharedBytes.h"
#include "net/CReplyWait.h"

class CClient;
class CSocketSubscription;

// The supernode link's waits for replies, sorted by id. Callers' threads add, attach, forget and detach them; the
// receiving thread routes replies and expires waits through a timed guard with its run's stop flag. Subscriptions
// are told while the lock is held, and any last reference to one is released only after it.
class ReplyWaitTable {
public:
    explicit ReplyWaitTable(CClient* client) : m_client(client) {}

    // A wait without subscription and with the default time-out, made for every message sent.
    void Insert(const std::string& id, std::uint64_t now);
    // Attaches `subscription` to the newest wait of `id`, handing it at once the replies kept so far, or makes a
    // wait for it. A time-out of 0 ends an existing wait at the next expiry, and means the default for a new one.
    void Attach(const std::string& id, const std::shared_ptr<CSocketSubscription>& subscription,
                std::uint32_t timeoutMs, std::uint64_t now);
    void Forget(const std::string& id);
    void Detach(const std::string& id);

    // Ends the waits that nothing happened to for their time-out, telling each subscription.
    void Expire(std::uint64_t now, const std::atomic<bool>& stop);
    // The tick from which Expire ends a wait; net::kNeverDue when none is held.
    std::uint64_t NextDue(const std::atomic<bool>& stop);
    // Hands a reply to the newest wait of `id`: to its subscription, which is detached, or into its list. False
    // when nobody waits for `id`.
    bool Route(const std::string& id, const SharedBytes& envelope, std::size_t length, std::uint64_t now,
               const std::atomic<bool>& stop);

private:
    CClient* m_client;
    THREAD_MISC::CLock m_lock;
    std::vector<CReplyWait> m_waits;
};
