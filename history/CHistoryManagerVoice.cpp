/*
 * Carries voice messages from their start to the queues the worker thread empties. An outgoing
 * item that ends is queued as finished, parked in m_deferred until its recipients' results are in
 * or overdue, or queued as invalid. An incoming item is made or reused when its message begins,
 * queued at once as new, and queued again as finished when the message ends with sound in it. The
 * queues and m_deferred are shared with the worker, so code that touches them directly here holds
 * m_queueLock.
 */
#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CNetworkMessageStatus.h"
#include "history/IncomingVoiceFromMessage.h"
#include "history/SharedItemLock.h"
#include "messaging/CMessageBase.h"

namespace {

// A sent message's results may come in until 60 s after its start (FILETIME units of 100 ns).
constexpr std::uint64_t kOutResultsWait = 600000000;
// MarkInItemFailed puts this status on an item, and EndInMessage then withholds the "received"
// receipt for it.
constexpr std::uint32_t kStatusEndedIdle = 255;

}  // namespace

std::shared_ptr<CAudioOutHistoryItem> CHistoryManager::CreateOutgoingVoiceItem(const std::string& codec,
                                                                               const std::string& text,
                                                                               const std::string& serverId,
                                                                               const std::string& externalId) {
    auto item = std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock(), codec, text);
    // Without a server id the item's own history id stands in, so later lookups by server id still
    // have a key for it.
    item->SetUniqueServerId(serverId.empty() ? item->GetHistoryId() : serverId);
    item->SetExternalId(externalId);
    return item;
}

void CHistoryManager::OnOutPacket(const std::shared_ptr<CHistoryItem>& item) {
    if (item && item->AllRecipientsReached()) {
        item->SetInProgress(true);
    }
}

// Due means that all recipients are reached or the wait is over. The comparison is strict: an item
// started at 1000000000 becomes due by time at 1600000001, not at 1600000000.
bool CHistoryManager::IsOutItemDue(const CAudioOutHistoryItem& item) const {
    plat::FILETIME now;
    GetSystemFileTime(&now);
    return item.AllRecipientsReached() || item.GetTime().value + kOutResultsWait < now.value;
}

// Callers must hold m_queueLock, since m_queues is written directly. The item goes into both lists
// because ApplyQueues first adds it from newItems and then writes its finished content from
// finishedVoice in the same pass. The test-and-set flag keeps an item that ends twice from being
// queued twice.
void CHistoryManager::QueueFinishedOutItem(const std::shared_ptr<CAudioOutHistoryItem>& item) {
    if (item->TestAndSetQueued()) {
        m_queues.newItems.push_back(item);
        m_queues.finishedVoice.push_back(item);
    }
}

// The predicate moves an item to the queues as it removes it from m_deferred, all under one hold
// of the lock, so no other holder of the lock sees it in both or in neither. With `all` set the
// due time is ignored, which the worker uses when stopping.
void CHistoryManager::ReleaseDeferred(bool all) {
    THREAD_MISC::CGuard guard(m_queueLock);
    std::erase_if(m_deferred, [&](const std::shared_ptr<CAudioOutHistoryItem>& item) {
        if (!all && !IsOutItemDue(*item)) {
            return false;
        }
        QueueFinishedOutItem(item);
        return true;
    });
}

void CHistoryManager::EndOutMessage(const std::shared_ptr<CHistoryItem>& item) {
    const auto out = std::dynamic_pointer_cast<CAudioOutHistoryItem>(item);
    if (!out) {
        LogTagToClient(m_controller, kLogTagHistory, kLogError, L"EndOutMessage: invalid cast");
        return;
    }
    const bool notEmpty = !out->IsEmpty();
    const bool hasRecipients = !out->GetPrimaryRecipient().Name.empty();
    LogTagToClient(m_controller, kLogTagHistory, kLogInfo, L"EndOutMessage: not empty:%d (%dms); HasRecipients:%d",
                   notEmpty ? 1 : 0, out->GetDuration(), hasRecipients ? 1 : 0);
    out->SetInProgress(false);
    // An item without sound, length or recipient goes to the invalid list, from which the worker
    // deletes it from the store instead of finishing it.
    if (!notEmpty || out->GetDuration() == 0 || !hasRecipients) {
        Enqueue([&](Queues& queues) { queues.invalid.push_back(out); });
        return;
    }
    out->SetRead(true);
    {
        THREAD_MISC::CGuard guard(m_queueLock);
        // While stopping, an item is queued even if it is not due, because no later pass would
        // come to release it.
        if (m_stopping || IsOutItemDue(*out)) {
            QueueFinishedOutItem(out);
        } else if (std::find(m_deferred.begin(), m_deferred.end(), out) == m_deferred.end()) {
            // Kept here, so that it is written when its time comes even if nobody calls again.
            m_deferred.push_back(out);
        }
    }
    // Signalled after the guard's scope has ended, so that the woken worker does not run straight
    // into a held m_queueLock.
    Signal();
}

std::shared_ptr<CHistoryItem> CHistoryManager::BeginInMessage(const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    if (!message) {
        return nullptr;
    }
    IncomingVoiceDetails details = history::IncomingVoiceDetailsOf(*message);
    details.crosslink = message->GetCrosslink();
    auto item = std::dynamic_pointer_cast<CAudioInHistoryItem>(message->GetHistoryItem());
    // A message that already has an incoming audio item keeps it along with its history id; only a
    // new item takes the message's local id. The details and ids below are refreshed in both
    // cases.
    if (!item) {
        item = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock(), details);
        item->SetHistoryId(message->LocalId());
    }
    item->SetExternalId(message->Eid());
    item->TakeMessageDetails(details);
    item->SetUniqueServerId(message->Uid());
    item->SetEmergencyId(message->EmergencyId());
    if (m_controller) {
        m_controller->OnVoiceItemStarted(item);
    }
    item->SetInProgress(true);
    Enqueue([&](Queues& queues) { queues.newItems.push_back(item); });
    return item;
}

void CHistoryManager::EndInMessage(const std::shared_ptr<CHistoryItem>& item,
                                   const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    const auto in = std::dynamic_pointer_cast<CAudioInHistoryItem>(item);
    const auto contact = message ? message->GetRecipient() : nullptr;
    if (!in || !contact || contact->GetName().empty()) {
        return;
    }
    // Done before the repeat check below, so that a second call can still mark the item as read.
    if (message->WasPlayed()) {
        in->SetRead(true);
    }
    // Only the first end goes on to take the packets, send the receipt and queue the item. A
    // repeated one merely announces the item.
    if (!in->TestAndSetReceiptSent()) {
        AnnounceItem(in);
        return;
    }
    in->TakeFinalPackets(history::IncomingVoicePacketsOf(*message));
    if (in->IsEmpty()) {
        in->SetInProgress(false);
        LogTagToClient(m_controller, kLogTagHistory, kLogInfo, L"Do not save empty messages pls");
        return;
    }
    // The item took the message's id when it was made and may be in the worker's hands now (its row written while
    // the history closes): it is written again only when the message learnt another since.
    if (in->GetExternalId() != message->Eid()) {
        in->SetExternalId(message->Eid());
    }
    if (in->GetDeliveryStatus() != kStatusEndedIdle) {
        SendReceipt(contact, in, CNetworkMessageStatus::kAudio, CNetworkMessageStatus::kReceived);
    }
    in->SetInProgress(false);
    // Queued last, when packets, ids and the in-progress flag are settled, because the worker may
    // write the item from here on.
    Enqueue([&](Queues& queues) { queues.finishedVoice.push_back(in); });
}

void CHistoryManager::MarkInItemFailed(const std::shared_ptr<CHistoryItem>& item,
                                       const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    // Only a live message's incoming item is marked; for other messages or item types the call
    // does nothing.
    if (message && message->IsLive() && std::dynamic_pointer_cast<CAudioInHistoryItem>(item)) {
        item->SetDeliveryStatus(kStatusEndedIdle);
    }
}
