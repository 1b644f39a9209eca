/*
 * Ages the pre-set-up tunnels and reacts to the end of the jobs sent through them. CheckTunnels
 * takes one set of talking users and one time, then walks the incoming and the outgoing tunnels
 * with both, dropping stale ones and posting cancels or keep-alives. The keep-alives report back
 * to OnJobDone, which resets the tunnel's count on success and may start a user check on failure.
 * A pause that reached nobody ends there too and drops its tunnel. The contact being checked is
 * read and changed under m_lock.
 */
#include <vector>

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/CNetworkMessageCancelPresetup.h"
#include "messaging/CNetworkMessagePause.h"
#include "messaging/CNetworkPresetupKA.h"
#include "net/CFunctionConsequence.h"
#include "session/CNetworkCheckUser.h"

// The tunnels' clock: the once-a-second check, the keep-alives and cancels it sends, and what their ends start.

namespace {

// The completion of a tunnel's command that no location accepted.
constexpr int kNotAccepted = 1;

}  // namespace

void CMessageTunnelManager::CancelOutTunnel(const Item& contact) {
    const auto record = FindOutTunnel(contact);
    if (!record) {
        return;
    }
    // The job takes its message from the record, so a contact without a tunnel is sent nothing.
    Post(std::make_shared<CNetworkMessageCancelPresetup>(m_controller, record->GetMessage()));
    m_outTunnels.Remove(contact->GetName());
}

void CMessageTunnelManager::CheckTunnels() {
    // Both walks share this snapshot: a user who is a recipient or a live sender counts as active
    // for tunnels in both directions.
    const std::set<std::wstring> active = ActiveNames();
    const std::uint64_t now = GetTickCount64Ms();
    CheckInTunnels(active, now);
    CheckOutTunnels(active, now);
}

// The users talking now: the recipients of the current transmission and the senders of live incoming messages.
std::set<std::wstring> CMessageTunnelManager::ActiveNames() const {
    std::set<std::wstring> names;
    const auto manager = m_controller ? m_controller->GetMessageManager() : nullptr;
    // Without a message manager nobody counts as talking, and the tunnels are judged by their
    // times alone.
    if (!manager) {
        return names;
    }
    std::vector<Item> contacts;
    manager->CollectRecipients(contacts);
    manager->CollectLiveSenders(contacts);
    for (const Item& contact : contacts) {
        if (contact) {
            names.insert(contact->GetName());
        }
    }
    return names;
}

void CMessageTunnelManager::CheckInTunnels(const std::set<std::wstring>& active, std::uint64_t now) {
    std::vector<std::wstring> silent;
    for (const auto& [name, tunnel] : m_inTunnels.Entries()) {
        // Touched before the tests below, so that they read the times the touch leaves.
        if (active.contains(name)) {
            tunnel->Touch(now);
        }
        // The limits are inclusive: a last keep-alive 15000 ms ago keeps the tunnel, one 15001 ms
        // ago drops it. A tunnel stale on both counts is listed once, as lacking keep-alives.
        if (now - tunnel->LastKeepAlive() >= kKeepAliveTimeoutMs) {
            LogToClient(m_controller, kLogNotice, L"Start removing tunnel from %s - no KA's", name);
            silent.push_back(name);
        } else if (now - tunnel->LastMessage() >= kMessageTimeoutMs) {
            LogToClient(m_controller, kLogNotice, L"Start removing tunnel from %s - no messages", name);
            silent.push_back(name);
        }
    }
    // Removal waits until the walk has ended, so that no entry is taken out while the entries are
    // being visited.
    for (const std::wstring& name : silent) {
        m_inTunnels.Remove(name);
    }
}

void CMessageTunnelManager::CheckOutTunnels(const std::set<std::wstring>& active, std::uint64_t now) {
    std::vector<std::wstring> expired;
    for (const auto& [name, tunnel] : m_outTunnels.Entries()) {
        if (active.contains(name)) {
            tunnel->Touch(now);
        }
        const auto& message = tunnel->GetMessage();
        // Expiry is tested first: a tunnel being given up gets a cancel and no further keep-alive.
        if (tunnel->IsExpired(now)) {
            expired.push_back(name);
            Post(std::make_shared<CNetworkMessageCancelPresetup>(m_controller, message));
        } else if (tunnel->KeepAliveDue(now)) {
            // shared_from_this throws unless a shared_ptr owns the manager, so a manager made
            // otherwise would fail at the first keep-alive due.
            Post(std::make_shared<CNetworkPresetupKA>(m_controller, message,
                                                      std::make_unique<CFunctionConsequence>(shared_from_this()),
                                                      message->GetMessageId()));
        }
    }
    for (const std::wstring& name : expired) {
        m_outTunnels.Remove(name);
    }
}

void CMessageTunnelManager::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) {
    // Both conditions are needed: a pause that some location answered keeps its tunnel, whatever
    // the code.
    if (const auto pause = std::dynamic_pointer_cast<CNetworkMessagePause>(job);
        pause && code == kNotAccepted && !pause->WasAnswered()) {
        DropUnreachedTunnel(*pause);
    }
    const auto keepAlive = std::dynamic_pointer_cast<CNetworkPresetupKA>(job);
    if (!keepAlive) {
        return;
    }
    const Item& contact = keepAlive->GetRecipient();
    Item candidate;
    if (const auto tunnel = FindOutTunnel(contact)) {
        // The contact is reachable, so the pending check is forgotten, whichever contact it names,
        // and a later failure can start a new one.
        if (code == 0) {
            tunnel->ResetKeepAliveCount();
            THREAD_MISC::CGuard guard(m_lock);
            m_pendingCheck.reset();
            return;
        }
        // Pointers are compared, not names: with a tunnel whose message is for another contact
        // object, the failure starts no check.
        if (tunnel->GetMessage()->GetRecipient() == contact) {
            candidate = contact;
        }
    } else if (code != 0) {
        // The tunnel may be gone by the time its keep-alive fails; the contact is checked all the
        // same.
        candidate = contact;
    }
    if (candidate) {
        StartUserCheck(candidate);
    }
}

// A tunnel whose recipient answered the pause at none of its stored locations leads nowhere (the recipient's client
// has gone, or moved): the next message to the contact connects anew, to the locations the contact has by then.
void CMessageTunnelManager::DropUnreachedTunnel(const CSimpleNetworkMessage& command) {
    const Item& contact = command.GetRecipient();
    const auto tunnel = contact ? FindOutTunnel(contact) : nullptr;
    // A tunnel set up anew while the pause was under way holds another message and must survive
    // the old one's failure.
    if (!tunnel || tunnel->GetMessage() != command.GetMessage()) {
        return;
    }
    LogToClient(m_controller, kLogNotice, L"Removing tunnel to %s - no location answered", contact->GetName());
    m_outTunnels.Remove(contact->GetName());
}

// One check per contact at a time: a contact whose check runs is not checked again.
void CMessageTunnelManager::StartUserCheck(const Item& contact) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The weak pointer does not keep the contact alive; once the contact is gone, lock gives
        // null and no longer holds back a check.
        const auto pending = m_pendingCheck.lock();
        if (pending && pending->HasName(contact->GetName())) {
            return;
        }
        m_pendingCheck = contact;
    }
    // Posted after the guard's block has closed, so that m_lock is not held while the job is
    // handed over.
    Post(std::make_shared<CNetworkCheckUser>(m_controller, WideToUtf8(contact->GetName())));
}
