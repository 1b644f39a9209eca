/*
 * Hands work from any thread to the history worker and forwards immediate reads to the store.
 * Items go into m_queues and reader requests into m_requests, both under m_queueLock, while simple
 * requests are bits in m_requestFlags; each path ends by setting the m_wake event. The constructor
 * starts the worker last, once the store and the event exist, and the destructor joins it before
 * it takes anything down. The lookups at the end bypass the queues and run on the caller's thread.
 */
#include "history/CHistoryManager.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/StartThread.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CNetworkMessageStatus.h"
#include "history/CRecentItem.h"
#include "history/ResendReceipt.h"
#include "net/CNetworkDispatcher.h"
#include "platform/kernel/Sync.h"

CHistoryManager::CHistoryManager(CClient* controller, const std::wstring& userName, std::filesystem::path historyFolder,
                                 MESSAGING::Services replayServices)
    : CRecentStorage(controller), m_replayServices(std::move(replayServices)) {
    // A restore replaced the database: the worker reads the recents anew from it. Told on the maintenance worker,
    // which the store waits for when it closes, so the request is a flag and not a call into the store.
    m_store = std::make_unique<CHistoryItemsStorgeSqlite>(controller, userName, std::move(historyFolder), [this] {
        // The bit is set before the signal, so a worker woken by it finds the request.
        m_requestFlags |= kReloadRecents;
        Signal();
    });
    // With both arguments false the event resets itself and starts unset. Several signals before
    // the worker waits merge into one wake, so a wake says that there is work, not how much.
    m_wake = plat::CreateEvent(false, false);
    m_worker = StartThread(&CHistoryManager::WorkerMain, this, 0, nullptr);
}

CHistoryManager::~CHistoryManager() {
    // Must be set before the signal, so that the woken worker sees it. From here on TakeRequest
    // returns false, so reader requests still waiting are dropped unanswered.
    m_stopping = true;
    if (m_worker) {
        Signal();
        plat::WaitForSingleObject(m_worker, plat::INFINITE);
        plat::CloseHandle(m_worker);
    }
    // The worker has ended, so the queues are emptied without the lock.
    m_queues = Queues();
    m_requests.clear();
    m_deferred.clear();
    // The store goes before the event: closing it waits for its maintenance worker, whose restore
    // callback may still call Signal and needs a valid m_wake.
    m_store.reset();
    plat::CloseHandle(m_wake);
}

void CHistoryManager::Signal() {
    plat::SetEvent(m_wake);
}

// `change` runs before this returns, so callers may capture their arguments by reference. The lock
// is released before the signal, so the woken worker does not run straight into it.
void CHistoryManager::Enqueue(const std::function<void(Queues&)>& change) {
    {
        THREAD_MISC::CGuard guard(m_queueLock);
        change(m_queues);
    }
    Signal();
}

// Both lists are filled in one change, so the worker can't take the new item without its
// announcement.
void CHistoryManager::QueueForStoring(const std::shared_ptr<CHistoryItem>& item) {
    Enqueue([&](Queues& queues) {
        queues.newItems.push_back(item);
        queues.announced.push_back(item);
    });
}

void CHistoryManager::QueueReceivedForStoring(const std::shared_ptr<BUDDY_::CItem>& sender,
                                              const std::shared_ptr<CHistoryItem>& item, int kind) {
    Enqueue([&](Queues& queues) {
        queues.newItems.push_back(item);
        queues.announced.push_back(item);
        queues.receipts.push_back({sender, item, kind});
    });
}

// Moves the oldest request out under the lock, so that the worker can answer it without holding up
// threads that queue more.
bool CHistoryManager::TakeRequest(Request& request) {
    THREAD_MISC::CGuard guard(m_queueLock);
    if (m_requests.empty() || m_stopping) {
        return false;
    }
    request = std::move(m_requests.front());
    m_requests.pop_front();
    return true;
}

void CHistoryManager::QueueItem(const std::shared_ptr<CHistoryItem>& item) {
    if (item) {
        QueueForStoring(item);
    }
}

void CHistoryManager::StoreDeliveryStatus(const std::shared_ptr<CHistoryItem>& item) {
    if (item) {
        Enqueue([&](Queues& queues) { queues.statuses.push_back(item); });
    }
}

// Fills only the announced list; unlike QueueItem, it does not queue the item as new.
void CHistoryManager::AnnounceItem(const std::shared_ptr<CHistoryItem>& item) {
    if (item) {
        Enqueue([&](Queues& queues) { queues.announced.push_back(item); });
    }
}

// Takes the lock itself because m_requests lies outside Queues, the only thing an Enqueue change
// gets to see.
void CHistoryManager::QueueRequest(const std::shared_ptr<CHistoryItem>& item,
                                   const std::shared_ptr<IHistoryReaderCallback>& callback) {
    {
        THREAD_MISC::CGuard guard(m_queueLock);
        m_requests.emplace_back(item, callback);
    }
    Signal();
}

void CHistoryManager::QueueReplay(const std::shared_ptr<CHistoryItem>& item) {
    Enqueue([&](Queues& queues) { queues.replays.push_back(item); });
}

// The flags are single bits in an atomic, so no lock is needed and repeated requests merge: a
// dismissal and a recount before the worker looks give 1 | 2 = 3.
void CHistoryManager::RequestDismissAll() {
    m_requestFlags |= kDismissAll;
    Signal();
}

void CHistoryManager::RequestUnansweredRecount() {
    m_requestFlags |= kRecount;
    Signal();
}

void CHistoryManager::SendReceipt(const std::shared_ptr<BUDDY_::CItem>& sender,
                                  const std::shared_ptr<CHistoryItem>& item, int kind, int status) {
    // The null test of `sender` must come first, as the tests after it call into it. An item
    // without a server id gets no receipt.
    if (!sender || sender->IsMultiUser() || sender->IsGroup() || sender->IsEchoContact() || !item ||
        item->GetUniqueServerId().empty() || !m_controller) {
        return;
    }
    auto receipt = history::MakeReceipt(m_controller, sender, item, kind, status);
    // Location receipts are posted through the controller, the other kinds go straight to the
    // dispatcher. Without a dispatcher those are dropped, not kept for later.
    if (kind == CNetworkMessageStatus::kLocation) {
        m_controller->PostNetworkJob(receipt);
    } else if (const auto dispatcher = m_controller->GetDispatcher()) {
        dispatcher->AddJob(receipt);
    }
}

// This and the following reads ask the store alone and don't look into m_queues, so an item that
// was just queued may be absent until the worker has stored it.
void CHistoryManager::Search(const std::wstring& text, int ignored, HistoryItemList& items, std::size_t limit) {
    m_store->Search(text, ignored, items, limit);
}

void CHistoryManager::SearchImages(const std::wstring& text, int ignored, HistoryItemList& items) {
    m_store->SearchImages(text, ignored, items);
}

void CHistoryManager::GetContactPage(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items,
                                     std::size_t limit) {
    m_store->GetContactPage(contact, items, limit);
}

void CHistoryManager::GetContactPageAround(const std::string& contactId, int ignored, HistoryItemList& items,
                                           std::size_t count, plat::FILETIME time) {
    m_store->GetContactPageAround(contactId, ignored, items, count, time);
}

void CHistoryManager::GetContactPageBefore(const std::string& contactId, HistoryItemList& items, std::size_t count,
                                           plat::FILETIME time, const std::string& beforeId) {
    m_store->GetContactPageBefore(contactId, items, count, time, beforeId);
}

void CHistoryManager::GetContactImages(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items) {
    m_store->GetContactImages(contact, items);
}

bool CHistoryManager::HasMessages(const std::shared_ptr<BUDDY_::CItem>& contact) {
    return m_store->HasMessages(contact);
}

std::shared_ptr<CHistoryItem> CHistoryManager::FindItem(const std::string& historyId) {
    return m_store->FindItem(historyId);
}

std::shared_ptr<CHistoryItem> CHistoryManager::FindFirstUnread(const std::string& contactId) {
    return m_store->FindFirstUnread(contactId);
}

// Takes the same three values by which the store's UpdateDeliveryStatus picks its row: a server id
// counts only together with its contact and direction.
std::shared_ptr<CHistoryItem> CHistoryManager::FindByServerId(const std::string& contactId, const std::string& serverId,
                                                              bool incoming) {
    return m_store->FindByServerId(contactId, serverId, incoming);
}

void CHistoryManager::FindByEmergencyId(const std::string& emergencyId, HistoryItemList& items) {
    m_store->FindByEmergencyId(emergencyId, items);
}
