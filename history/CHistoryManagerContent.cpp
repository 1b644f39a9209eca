/*
 * Turns sent and received content and channel events into history items and queues them for the
 * worker, then handles changes to existing items. The Add methods that return an item do so as
 * soon as it is queued, so the caller and the worker share one object whose row may not exist yet.
 * Read state, delivery status and deletion go to the store directly on the caller's thread, and
 * the recents and listeners are told afterwards. Sent items and events need a contact, while
 * received ones are queued even without one and then get no receipt.
 */
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/CNetworkMessageStatus.h"
#include "history/CTextMessageHistoryItem.h"

// The kinds' constructors give a sent item its own history id as its server id.
std::shared_ptr<CHistoryItem> CHistoryManager::AddOutgoingText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                               const std::wstring& text,
                                                               const std::string& externalId) {
    // The item's constructor takes the contact by reference, so a null one has to be refused here.
    if (!contact) {
        return nullptr;
    }
    auto item = std::make_shared<CTextMessageHistoryItem>(*contact, text);
    // Set before the item is queued, because from then on the worker may be reading it on its own
    // thread.
    item->SetExternalId(externalId);
    QueueForStoring(item);
    return item;
}

std::shared_ptr<CHistoryItem> CHistoryManager::AddIncomingText(
    const std::shared_ptr<BUDDY_::CItem>& contact, const std::wstring& author, const std::wstring& authorDisplayName,
    const std::wstring& text, plat::FILETIME time, const std::string& externalId, const std::string& serverId,
    std::shared_ptr<CCrosslinkMsgDetails> crosslink) {
    // `time` is a copy, so filling in the current time does not reach the caller.
    if (time.value == 0) {
        GetSystemFileTime(&time);
    }
    auto item = std::make_shared<CTextMessageHistoryItem>(contact, author, authorDisplayName, text, time);
    // The server id has to be on the item before it is queued: SendReceipt sends nothing for an
    // item whose server id is empty.
    item->SetUniqueServerId(serverId);
    item->SetExternalId(externalId);
    item->SetCrosslinkDetails(std::move(crosslink));
    QueueReceivedForStoring(contact, item, CNetworkMessageStatus::kText);
    return item;
}

std::shared_ptr<CHistoryItem> CHistoryManager::AddOutgoingCallAlert(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                    const std::wstring& text, int level,
                                                                    const std::string& externalId) {
    if (!contact) {
        return nullptr;
    }
    auto item = std::make_shared<CCallAlertHistoryItem>(*contact, text, level);
    item->SetExternalId(externalId);
    QueueForStoring(item);
    return item;
}

// The receipt goes to the contact named in the alert. `queued` is a weak pointer, so the history
// item does not keep the alert queue's entry alive.
std::shared_ptr<CHistoryItem> CHistoryManager::AddIncomingCallAlert(const ReceivedCallAlert& alert,
                                                                    std::weak_ptr<const void> queued) {
    auto item = std::make_shared<CCallAlertHistoryItem>(alert, std::move(queued));
    QueueReceivedForStoring(alert.contact, item, CNetworkMessageStatus::kAlert);
    return item;
}

std::shared_ptr<CHistoryItem> CHistoryManager::AddOutgoingLocation(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                   double latitude, double longitude, double accuracy,
                                                                   const std::wstring& text,
                                                                   const std::string& externalId) {
    if (!contact) {
        return nullptr;
    }
    auto item = std::make_shared<CLocationHistoryItem>(*contact, latitude, longitude, accuracy, text);
    item->SetExternalId(externalId);
    QueueForStoring(item);
    return item;
}

void CHistoryManager::AddIncomingLocation(const std::shared_ptr<BUDDY_::CItem>& contact,
                                          const std::shared_ptr<CLocationHistoryItem>& item) {
    // Only a missing item is refused. A null contact is passed on, and SendReceipt then returns
    // without sending.
    if (!item) {
        return;
    }
    QueueReceivedForStoring(contact, item, CNetworkMessageStatus::kLocation);
}

std::shared_ptr<CHistoryItem> CHistoryManager::AddChannelEvent(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                               const std::wstring& target, const std::wstring& onBehalf,
                                                               int code, std::uint64_t expire, int period) {
    if (!contact) {
        return nullptr;
    }
    auto item = std::make_shared<CHistoryChannelMgmt>(*contact, target, onBehalf, code);
    // One non-zero value is enough to set both: `expire` 0 with `period` 30 gives
    // SetExpiry(FILETIME{0}, 30). With both zero the item is left without a call to SetExpiry.
    if (expire != 0 || period != 0) {
        item->SetExpiry(plat::FILETIME{expire}, period);
    }
    QueueForStoring(item);
    return item;
}

std::shared_ptr<CHistoryItem> CHistoryManager::AddEmergencyEvent(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                 const std::wstring& text, int code,
                                                                 const std::string& emergencyId) {
    if (!contact) {
        return nullptr;
    }
    // An emergency event is a channel event whose text fills both the target and the on-behalf
    // argument.
    auto item = std::make_shared<CHistoryChannelMgmt>(*contact, text, text, code);
    item->SetEmergencyId(emergencyId);
    QueueForStoring(item);
    return item;
}

// A received picture marked read tells its sender that it was viewed.
void CHistoryManager::SetItemRead(const std::shared_ptr<CHistoryItem>& item, bool read) {
    // Marking an item with the state it already has ends here, so a picture marked read twice
    // sends one viewed receipt and notifies once.
    if (!item || item->IsRead() == read) {
        return;
    }
    // The order matters: the store writes the flag it reads from the item, so the item must change
    // first.
    item->SetRead(read);
    m_store->SetItemRead(item);
    // Without a controller, a buddy list or a matching contact, only the message references and
    // the receipt are skipped; the stored flag and the notifications below don't depend on them.
    const auto list = m_controller ? m_controller->GetBuddyList() : nullptr;
    if (const auto contact = list ? list->FindByKey(item->GetContactId()) : nullptr) {
        if (read) {
            // The buddy list keeps references to the contact's new messages, so reading an item
            // takes its reference out and marking it unread puts it back.
            list->RemoveHistoryMessageRef(contact, item->GetHistoryId());
            if (item->IsImage() && item->IsIncoming()) {
                SendReceipt(contact, item, CNetworkMessageStatus::kImage, CNetworkMessageStatus::kViewed);
            }
        } else {
            list->AddNewMessageRef(contact, item->GetHistoryId());
        }
    }
    NotifyItemRecent(item);
    OnItemReadChanged(item);
}

void CHistoryManager::UpdateDeliveryStatus(const std::shared_ptr<BUDDY_::CItem>& contact, const std::string& serverId,
                                           int value, bool incoming, std::uint32_t status) {
    if (!contact) {
        return;
    }
    // `value` is passed along, but the SQLite store makes no use of it.
    m_store->UpdateDeliveryStatus(contact->GetKey(), serverId, value, incoming, status);
    // The store call returns nothing, so listeners are told of the status whether or not a row
    // matched.
    OnDeliveryStatus(serverId, incoming, status);
}

void CHistoryManager::MarkContactRead(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact) {
        return;
    }
    HistoryItemList unread;
    // The store marks the rows and fills `unread` with those items that are live in its cache.
    // Their objects still have the old flag, which the loop below brings in line with the rows.
    m_store->MarkContactRead(contact, unread);
    if (unread.empty()) {
        return;
    }
    for (const auto& item : unread) {
        item->SetRead(true);
    }
    // One notification for the whole contact, however many items changed.
    NotifyRecentChanged(contact->GetKey());
}

bool CHistoryManager::DeleteItems(const HistoryItemList& items) {
    const auto settings = m_controller ? m_controller->GetSettings() : nullptr;
    // Without a controller or settings the history counts as unprotected, and only an empty list
    // is refused.
    if ((settings && settings->GetProtectHistory()) || items.empty()) {
        return false;
    }
    const bool deleted = m_store->DeleteItems(items);
    // When the store reports failure, nothing is forgotten or announced, even though some batches
    // may already be gone from the database.
    if (deleted) {
        // ForgetItems tells whether a recents entry went with the items; only then are the recents
        // reloaded, after the listeners have heard of the deletion.
        const bool entryWent = ForgetItems(items);
        m_dirty = true;
        OnItemsChanged(nullptr, items);
        if (entryWent) {
            ReloadRecents();
        }
    }
    return deleted;
}
