/*
 * Keeps the incoming and outgoing tunnels in two tables keyed by contact name and passes
 * keep-alives, renewals and packet bases on to the records in them. Setting up a tunnel replaces
 * one that belongs to another message, and at most one outgoing tunnel is kept by cancelling the
 * present one first. Lookups return a shared record or null, and the methods that take a record
 * accept null. m_pendingSetups, under m_lock, remembers the contacts for whom an outgoing tunnel
 * was requested but is not yet set up.
 */
#include "messaging/CMessageTunnelManager.h"

#include <vector>

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/CaseFold.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageOut.h"
#include "net/CNetworkDispatcher.h"

// The tunnels themselves: setting up, finding, renewing and dropping them.

namespace {

constexpr int kInTries = 12;
constexpr int kOutTries = 1;

std::wstring NameOf(const std::shared_ptr<BUDDY_::CItem>& contact) {
    return contact ? contact->GetName() : std::wstring();
}

}  // namespace

CMessageTunnelManager::CMessageTunnelManager(CClient* controller)
    : m_controller(controller),
      m_inTunnels(controller, kInTunnels, kInTries, true),
      m_outTunnels(controller, 1, kOutTries, false) {}

bool CMessageTunnelManager::SetupInTunnel(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    if (!message) {
        return false;
    }
    const std::wstring key = NameOf(message->GetRecipient());
    if (key.empty()) {
        return false;
    }
    // A repeated setup for the same message succeeds and leaves the tunnel as it is. For another
    // message the old tunnel is removed first, as both would use the same key.
    if (const auto present = m_inTunnels.Find(key)) {
        if (present->GetTemplate()->GetMessageId() == message->GetMessageId()) {
            return true;
        }
        m_inTunnels.Remove(key);
    }
    return m_inTunnels.Insert(key, std::make_shared<MESSAGING::CMessageInTunnel>(message, GetTickCount64Ms()));
}

CMessageTunnelManager::InRecord CMessageTunnelManager::FindInTunnel(const Item& contact, const std::string& id) const {
    // A given contact decides alone and `id` is ignored; the id, compared without regard to case,
    // counts only when there is no contact.
    if (contact) {
        return m_inTunnels.Find(contact->GetName());
    }
    return m_inTunnels.FindIf(
        [&](MESSAGING::CMessageInTunnel& tunnel) { return IsEqualNoCaseA(tunnel.GetTemplate()->GetMessageId(), id); });
}

CMessageTunnelManager::InRecord CMessageTunnelManager::FindInTunnelByNumber(const Item& contact,
                                                                            std::uint32_t number) const {
    // The number is matched as decimal text, 42 as "42", and only when `contact` is null.
    return FindInTunnel(contact, std::to_string(number));
}

std::shared_ptr<MESSAGING::CMessageIn> CMessageTunnelManager::ReplaceTemplate(
    const InRecord& record, const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return record && message ? record->Replace(message, GetTickCount64Ms()) : nullptr;
}

std::shared_ptr<MESSAGING::CMessageIn> CMessageTunnelManager::RenewInTunnel(const InRecord& record,
                                                                            const std::string& uid) {
    return record ? record->Renew(uid, GetTickCount64Ms()) : nullptr;
}

void CMessageTunnelManager::RenewInTunnelOf(MESSAGING::CMessageBase& message) {
    const auto recipient = message.GetRecipient();
    const auto record = recipient ? m_inTunnels.Find(recipient->GetName()) : nullptr;
    // Renews only if this very object is the tunnel's template; another message from the same
    // contact changes nothing.
    if (record && record->GetTemplate().get() == &message) {
        RenewInTunnel(record, std::string());
    }
}

void CMessageTunnelManager::OnKeepAliveReceived(const InRecord& record) {
    if (record) {
        record->OnKeepAlive(GetTickCount64Ms());
    }
}

void CMessageTunnelManager::RemoveInTunnel(const Item& contact) {
    m_inTunnels.Remove(NameOf(contact));
}

CMessageTunnelManager::OutRecord CMessageTunnelManager::FindOutTunnel(const Item& contact) const {
    return contact ? m_outTunnels.Find(contact->GetName()) : nullptr;
}

CMessageTunnelManager::OutRecord CMessageTunnelManager::FindOutTunnelFor(const Item& contact,
                                                                         const std::string& id) const {
    const auto record = FindOutTunnel(contact);
    // A tunnel to the contact that was announced by a different message counts as not found.
    return record && IsEqualNoCaseA(record->GetMessage()->GetMessageId(), id) ? record : nullptr;
}

bool CMessageTunnelManager::RequestOutTunnel(const Item& contact) {
    if (!contact || FindOutTunnel(contact)) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_lock);
    // The insert reports whether the name was new, so of several requests for one contact only the
    // first returns true, until ClearPending removes the name.
    return m_pendingSetups.insert(contact->GetName()).second;
}

bool CMessageTunnelManager::SetupOutTunnel(const std::shared_ptr<MESSAGING::CMessageOut>& message, const Item& contact,
                                           const std::shared_ptr<void>& reference) {
    if (!message) {
        return false;
    }
    const auto recipient = message->GetRecipient();
    if (FindOutTunnelFor(recipient, message->GetMessageId())) {
        return true;
    }
    // The present tunnel is cancelled whichever contact it belongs to, to make room for the new
    // one.
    if (const auto present = m_outTunnels.First()) {
        CancelOutTunnel(present->GetMessage()->GetRecipient());
    }
    const bool stored = m_outTunnels.Insert(
        NameOf(recipient), std::make_shared<MESSAGING::CMessageOutTunnel>(message, reference, GetTickCount64Ms()));
    // Cleared even when the insert failed, so that the contact can be requested again.
    ClearPending(contact);
    return stored;
}

void CMessageTunnelManager::ClearPending(const Item& contact) {
    THREAD_MISC::CGuard guard(m_lock);
    m_pendingSetups.erase(NameOf(contact));
}

std::uint32_t CMessageTunnelManager::GetBase(const OutRecord& record) const {
    // 0 is also the base of a fresh tunnel, so a missing record reads like one not yet used.
    return record ? record->GetBase() : 0;
}

std::uint32_t CMessageTunnelManager::NextBase(const OutRecord& record, std::uint32_t lastIndex) {
    return record ? record->NextBase(lastIndex, GetTickCount64Ms()) : 0;
}

// More than a query: a true result has already counted one more unanswered keep-alive on the
// record.
bool CMessageTunnelManager::KeepAliveDue(const OutRecord& record, std::uint64_t now) {
    return record && record->KeepAliveDue(now);
}

void CMessageTunnelManager::ResetKeepAliveCount(const OutRecord& record) {
    if (record) {
        record->ResetKeepAliveCount();
    }
}

void CMessageTunnelManager::Reset() {
    m_inTunnels.Clear();
    m_outTunnels.Clear();
    // Taken only after the tables are cleared, as it guards just the pending state here.
    THREAD_MISC::CGuard guard(m_lock);
    m_pendingCheck.reset();
    m_pendingSetups.clear();
}

void CMessageTunnelManager::Post(const std::shared_ptr<CNetworkJob>& job) const {
    // Without a controller or dispatcher the job is not queued, and the caller is not told.
    if (const auto runner = m_controller ? m_controller->GetDispatcher() : nullptr) {
        runner->AddJob(job);
    }
}
