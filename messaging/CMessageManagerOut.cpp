/*
 * Runs the outgoing half of the message manager on two tables guarded by m_outgoingLock:
 * m_outgoing for messages fed by a live transmission, m_background for those whose stored packets
 * still have to go out. A created message enters the first table and is fed each audio buffer.
 * When it ends it either has its stop reported to the controller or moves to the second table,
 * where BackgroundStep drains it and reports the stop later. The kill methods drop a message
 * without such a report. A contact's outgoing-recipient flag is set at creation and cleared as the
 * message leaves the live table.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/MessageMatch.h"
#include "messaging/MessagingLog.h"

// The outgoing messages of a transmission and those that still drain after it, under the outgoing lock.

namespace MESSAGING {

namespace {

// Takes the first message of `table` that `match` accepts out of it; empty when none does.
template <class Match>
std::shared_ptr<CMessageBase> TakeFirst(std::deque<std::shared_ptr<CMessageBase>>& table, Match match) {
    const auto found = std::find_if(table.begin(), table.end(), match);
    if (found == table.end()) {
        return nullptr;
    }
    // The pointer is moved out before the erase, which destroys the slot. The caller then owns the
    // reference and decides when the message may be freed.
    auto message = std::move(*found);
    table.erase(found);
    return message;
}

// Compares pointers, so a contact matches only as the same object, not by an equal name. The local
// keeps both iterators in one container.
bool HasRecipient(CMessageBase& message, const std::shared_ptr<BUDDY_::CItem>& contact) {
    const auto recipients = message.GetRecipients();
    return std::find(recipients.begin(), recipients.end(), contact) != recipients.end();
}

// Accepts null, so that callers can pass attached items that may not be set.
void ClearOutgoingRecipient(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (item) {
        item->SetOutgoingRecipient(false);
    }
}

}  // namespace

// Returns null for a null contact and also when the live table already has a message for that
// contact; callers must handle both. Search and insert share one hold of the lock, so two threads
// cannot both add a message for the same contact.
std::shared_ptr<CMessageOut> CMessageManager::CreateMessageOut(const Item& contact,
                                                               const std::shared_ptr<CSocketServer>& sender) {
    if (!contact) {
        return nullptr;
    }
    std::shared_ptr<CMessageOut> message;
    Message present;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        present = FindInLocked(m_outgoing, contact, std::string());
        if (!present) {
            contact->SetOutgoingRecipient(true);
            message = std::make_shared<CMessageOut>(m_controller, MessageServices(), contact, sender);
            m_outgoing.push_back(message);
        }
    }
    // Logged after the lock is released; `present` keeps the found message alive until then.
    if (present) {
        LogMessaging(m_controller, kLogError, L"MM already contains msg [%s] for %s", W(present->GetMessageId()),
                     contact->GetName());
    }
    return message;
}

// The live table is searched first, so a live message wins over a draining one that matches as
// well. The result is null when neither table has a match or the match is not a CMessageOut.
std::shared_ptr<CMessageOut> CMessageManager::FindMessageOut(const Item& contact, const std::string& id) {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    Message found = FindInLocked(m_outgoing, contact, id);
    if (!found) {
        found = FindInLocked(m_background, contact, id);
    }
    return std::dynamic_pointer_cast<CMessageOut>(found);
}

// The lock stays held while the packet goes out, so that no message leaves the table half-sent.
// The messages are taken under the lock and fed outside it: a send, its log lines and the controller's callback
// may wait for another thread that needs the table.
void CMessageManager::DeliverToOutgoing(const AudioBufferDesc& buffer) {
    Table outgoing;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        // The copy shares ownership, so a message killed by another thread during the loop stays
        // alive and may still be given this buffer.
        outgoing = m_outgoing;
    }
    for (const Message& message : outgoing) {
        message->ProcessBuffer(buffer);
        // The message is not taken out here: as long as it stays in the table with its limit
        // reached, each further buffer calls the controller again.
        if (message->IsLimitReached() && m_controller) {
            m_controller->OnMessageOutInterrupted(std::dynamic_pointer_cast<CMessageOut>(message), std::wstring());
        }
    }
}

// Appends to `recipients` without clearing it or dropping duplicates, and leaves out the messages
// that are only draining.
void CMessageManager::CollectRecipients(std::vector<Item>& recipients) {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    for (const Message& message : m_outgoing) {
        for (Item& recipient : message->GetRecipients()) {
            recipients.push_back(std::move(recipient));
        }
    }
}

// Covers the draining messages too. The ids are added to what the set already holds, and a
// repeated id is kept once.
void CMessageManager::CollectMessageIdsFor(const Item& contact, std::set<std::string>& ids) {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    for (const Table* table : {&m_outgoing, &m_background}) {
        for (const Message& message : *table) {
            if (HasRecipient(*message, contact)) {
                ids.insert(message->GetMessageId());
            }
        }
    }
}

// Finds the message by pointer. Flags are cleared and the log line is written only if it was in
// the live table.
void CMessageManager::KillMessageOut(const Message& message) {
    bool killed = false;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        const auto found = std::find(m_outgoing.begin(), m_outgoing.end(), message);
        if (found != m_outgoing.end()) {
            message->ResumeInterrupted();
            for (const Item& recipient : message->GetRecipients()) {
                ClearOutgoingRecipient(recipient);
            }
            m_outgoing.erase(found);
            killed = true;
        }
        // Runs whether or not the live table had the message, so a draining one is dropped as
        // well, without a log line.
        std::erase(m_background, message);
    }
    if (killed) {
        LogMessaging(m_controller, kLogInfo, L"KillMessageOut [%s]", W(message->GetMessageId()));
    }
}

void CMessageManager::KillMessageOutFor(const Item& contact, const std::string& id) {
    // Declared outside the locked block: if this is the last reference, the destructor, which
    // hands over history and logs statistics, runs without the table lock.
    Message killed;
    // Freed once the lock is released.
    Message drained;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        killed = TakeFirst(m_outgoing, [&](const Message& message) { return Matches(*message, contact, id); });
        if (killed) {
            killed->ResumeInterrupted();
            for (const Item& recipient : killed->GetRecipients()) {
                ClearOutgoingRecipient(recipient);
            }
        }
        // Searched even when the live table gave a match, so one call can drop two messages, one
        // from each table.
        drained = TakeFirst(m_background, [&](const Message& message) { return Matches(*message, contact, id); });
    }
    if (killed) {
        LogMessaging(m_controller, kLogInfo, L"KillMessageOut [%s] / [%s]", W(killed->GetMessageId()), W(id));
    }
}

// Returns true only when the contact was the last recipient and the message was therefore dropped.
// With recipients A and B, removing A leaves 1 and returns false; removing B leaves 0, erases the
// message and returns true. Only the first message that has the contact is changed.
bool CMessageManager::RemoveContactFromMessage(const Item& contact) {
    Message message;
    Message gone;
    std::uint32_t left = 0;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        const auto found = std::find_if(m_outgoing.begin(), m_outgoing.end(),
                                        [&](const Message& held) { return HasRecipient(*held, contact); });
        if (found == m_outgoing.end()) {
            return false;
        }
        message = *found;
        ClearOutgoingRecipient(contact);
        message->RemoveRecipient(contact);
        left = message->GetRecipientCount();
        if (left == 0) {
            message->ResumeInterrupted();
            // `gone` doubles as the result, while `message` keeps its own reference for the log
            // line below.
            gone = std::move(*found);
            m_outgoing.erase(found);
        }
    }
    LogMessaging(m_controller, kLogInfo, L"Remove contact '%s' from message[%s], %d recipients left",
                 contact->GetName(), W(message->GetMessageId()), left);
    return gone != nullptr;
}

// Only the call that takes the message out of the outgoing table reports it, so that a message finished twice (by
// its chain and by the release) is told once.
void CMessageManager::FinishMessageOut(const Message& message) {
    if (!message) {
        return;
    }
    // Written before the search, so a repeated finish still leaves a log line although it reports
    // nothing.
    LogMessaging(m_controller, kLogInfo, L"FinishMessageOut [%s]", W(message->GetMessageId()));
    bool incomplete = false;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        const auto found = std::find(m_outgoing.begin(), m_outgoing.end(), message);
        if (found == m_outgoing.end()) {
            return;
        }
        // The erase and the possible move to the background share one hold of the lock, so no
        // other thread can find the message missing from both tables.
        m_outgoing.erase(found);
        incomplete = LeavesForBackground(message);
        // The transmission's state is reset only when its last live message goes. If two messages
        // finish in turn, the first leaves m_state and m_transmitText as they are.
        if (m_outgoing.empty()) {
            m_state = 0;
            m_transmitText.clear();
        }
    }
    ClearOutgoingFlags(*message);
    // The stop of an incomplete message is not reported here; BackgroundStep reports it after the
    // drain.
    if (incomplete) {
        LogMessaging(m_controller, kLogInfo, L"MM: incomplete message [%s] placed into background queue",
                     W(message->GetMessageId()));
    } else if (m_controller) {
        m_controller->OnMessageOutStop(std::dynamic_pointer_cast<CMessageOut>(message));
    }
    message->ResumeInterrupted();
}

bool CMessageManager::StopAllMessagesOut() {
    Table stopped;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        // The swap empties the live table in one step. A FinishMessageOut that arrives later no
        // longer finds its message there and returns, so the stop is not told twice.
        stopped.swap(m_outgoing);
    }
    bool neverConnected = false;
    Table kept;
    for (const Message& message : stopped) {
        // Must come before the flags are cleared, since the test reads IsOutgoingRecipient. One
        // recipient still waiting to connect is enough for a true result.
        for (const Item& recipient : message->GetRecipients()) {
            neverConnected = neverConnected || (recipient->IsOutgoingRecipient() && recipient->IsConnectPending());
        }
        ClearOutgoingFlags(*message);
        if (message->GetCursor() < message->GetStoredCount()) {
            LogMessaging(m_controller, kLogInfo, L"MM: incomplete message [%s] placed into background queue",
                         W(message->GetMessageId()));
            kept.push_back(message);
        } else if (m_controller) {
            m_controller->OnMessageOutStop(std::dynamic_pointer_cast<CMessageOut>(message));
        }
        message->ResumeInterrupted();
    }
    // The unfinished messages are added in one go after the loop, so the controller's callbacks
    // run without the lock and the worker is woken once for the whole batch.
    if (!kept.empty()) {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        m_background.insert(m_background.end(), kept.begin(), kept.end());
        if (m_controller) {
            m_controller->WakeWorker();
        }
    }
    return neverConnected;
}

// One step of the worker: send what is due, let idle messages finish, then retire the drained
// ones. The table lock is taken first and each message's own lock inside it; code that takes both
// must keep this order.
void CMessageManager::BackgroundStep() {
    Table retired;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        for (const Message& message : m_background) {
            message->Pull();
        }
        for (const Message& message : m_background) {
            message->FinishIfIdle();
        }
        // Keeps the order of the messages still draining. With A, B and C where only B is done,
        // the table becomes A, C, B; B moves to `retired` and the tail is erased.
        const auto done = std::stable_partition(m_background.begin(), m_background.end(),
                                                [](const Message& message) { return !message->IsPlaybackDone(); });
        retired.assign(std::make_move_iterator(done), std::make_move_iterator(m_background.end()));
        m_background.erase(done, m_background.end());
    }
    // Reported after the lock is released, so the callback may use the tables. References last
    // held by `retired` are dropped outside the lock too.
    for (const Message& message : retired) {
        if (m_controller) {
            m_controller->OnMessageOutStop(std::dynamic_pointer_cast<CMessageOut>(message));
        }
    }
}

// Makes no check for duplicates: a message added twice would be pulled twice in each step. Unlike
// LeavesForBackground, it does not wake the worker.
void CMessageManager::AddBackground(const Message& message) {
    if (!message) {
        return;
    }
    THREAD_MISC::CGuard guard(m_outgoingLock);
    m_background.push_back(message);
}

void CMessageManager::ClearOutgoingFlags(CMessageBase& message) {
    for (const Item& recipient : message.GetRecipients()) {
        ClearOutgoingRecipient(recipient);
    }
    ClearOutgoingRecipient(message.GetAttachedItem());
    ClearOutgoingRecipient(message.GetSecondAttachedItem());
}

// With the outgoing lock held: a message with packets left to send drains in the background, where the worker
// steps it.
bool CMessageManager::LeavesForBackground(const Message& message) {
    // The cursor counts the stored packets already dealt with. At 3 of 5 the message moves to the
    // background; at 5 of 5, or with nothing stored, it is complete and the caller reports its
    // stop.
    if (message->GetCursor() >= message->GetStoredCount()) {
        return false;
    }
    m_background.push_back(message);
    if (m_controller) {
        m_controller->WakeWorker();
    }
    return true;
}

}  // namespace MESSAGING
