/*
 * Runs the history's worker thread: it loads the store, then makes passes until m_stopping is set,
 * and one more after that. Other threads leave work in m_queues and m_requestFlags and wake it
 * through m_wake. A pass releases deferred items, takes the flags and the queues, and applies them
 * with the store locked: deletions, new items, receipts, finished voice, statuses, announcements
 * and replays, in that order. Housekeeping and periodic saving follow once the store is unlocked.
 * m_dirty links the two halves: applying the queues sets it, a successful save clears it.
 */
#include <unordered_set>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryItemStorage.h"
#include "history/CHistoryManager.h"
#include "history/CMessageFromHistory.h"
#include "history/CNetworkMessageStatus.h"
#include "history/ReplayPayload.h"
#include "platform/kernel/Sync.h"

namespace {

// The longest sleep between passes. Even if nobody signals, deferred items whose time has come and
// due saves are looked at this often.
constexpr plat::DWORD kPassWaitMs = 5000;
constexpr std::uint64_t kSaveIntervalMs = 10000;
constexpr std::uint64_t kHousekeepingIntervalMs = 60000;
// After every so many finished voice items a trim of at most so many rows keeps the store within its retention.
constexpr std::uint64_t kTrimEveryVoiceItems = 42;
// Larger than the count that sets off a trim, so that a store above its retention can shrink
// rather than just keep pace.
constexpr std::size_t kTrimBudget = 52;

}  // namespace

// The thread argument is the manager itself, unowned, so the manager must outlive the thread.
plat::DWORD CHistoryManager::WorkerMain(void* manager) {
    static_cast<CHistoryManager*>(manager)->WorkerLoop();
    return 0;
}

void CHistoryManager::LoadStore() {
    const std::uint64_t start = GetTickCount64Ms();
    m_store->Load(0);
    // Cleared before ReloadRecents, which notifies the listeners of a reset, so that they find the
    // loading already over.
    m_loading = false;
    ReloadRecents();
    const std::uint64_t loaded = GetTickCount64Ms();
    const int elapsed = static_cast<int>(loaded - start);
    LogTagToClient(m_controller, kLogTagHistory, kLogInfo, L"Local storage loaded in %d msec", elapsed);
    if (m_controller) {
        m_controller->TrackEvent("LocalStorage", "Load", "mSec", elapsed);
    }
    // Both intervals count from the end of the load, so a slow load does not make the first pass
    // save or do housekeeping at once.
    m_lastHousekeeping = loaded;
    m_lastSave = loaded;
}

// The passes run until stopping is set; one last pass then writes whatever was queued meanwhile (replays and
// requests are dropped), so that nothing handed to the manager before its end is lost.
void CHistoryManager::WorkerLoop() {
    LoadStore();
    // Carries the count of finished voice items from pass to pass. Only this thread uses it, so it
    // needs no lock.
    std::uint64_t finishedVoice = 0;
    while (!m_stopping) {
        plat::WaitForSingleObject(m_wake, kPassWaitMs);
        RunPass(finishedVoice);
    }
    RunPass(finishedVoice);
    // RunHousekeeping may have skipped the save because its interval had not passed or the save
    // did not succeed, so what is still dirty is saved here.
    if (m_dirty) {
        m_store->Save(true);
    }
}

void CHistoryManager::RunPass(std::uint64_t& finishedVoice) {
    // Must come before the swap below, so that released items are written in this same pass; in
    // the last pass there is no later one to take them.
    ReleaseDeferred(m_stopping);
    m_store->Lock();
    // Reads and clears all flags in one atomic step. A flag set after this stays for the next pass
    // instead of being lost.
    const std::uint16_t flags = m_requestFlags.exchange(0);
    if (flags & kReloadRecents) {
        ReloadRecents();
    }
    if (flags & kDismissAll) {
        DismissAllUnanswered();
    }
    if (flags & kRecount) {
        CountUnanswered(false);
    }
    Queues queues;
    {
        // The lock covers just the swap, so threads that queue items do not wait for the store
        // work that follows.
        THREAD_MISC::CGuard guard(m_queueLock);
        std::swap(queues, m_queues);
    }
    ApplyQueues(queues, finishedVoice);
    // The surplus is carried over: 40 counted plus 5 new gives 45, so one trim runs and 3 remain.
    // After a burst of 100 one trim runs and 58 remain, which sets off another in the next pass.
    if (finishedVoice > kTrimEveryVoiceItems) {
        finishedVoice -= kTrimEveryVoiceItems;
        m_store->DropBeyondRetention(kTrimBudget);
    }
    m_store->Unlock();
    RunHousekeeping();
}

void CHistoryManager::ApplyQueues(Queues& queues, std::uint64_t& finishedVoice) {
    DeleteInvalidItems(queues.invalid);
    // Bare pointers are enough as keys, because `queues` holds the items alive for the whole call.
    std::unordered_set<const CHistoryItem*> kept;
    for (const auto& item : queues.newItems) {
        if (StoreNewItem(item)) {
            kept.insert(item.get());
        }
    }
    // A sender told "received" for an item the history could not keep would count as delivered what is gone.
    for (const QueuedReceipt& receipt : queues.receipts) {
        if (kept.contains(receipt.item.get())) {
            SendReceipt(receipt.sender, receipt.item, receipt.kind, CNetworkMessageStatus::kReceived);
        }
    }
    // Counts all finished items, including those FinishVoiceItem turns down below.
    finishedVoice += queues.finishedVoice.size();
    for (const auto& item : queues.finishedVoice) {
        if (FinishVoiceItem(item)) {
            m_dirty = true;
        }
    }
    for (const auto& item : queues.statuses) {
        WriteDeliveryStatus(item);
    }
    // Each announced item updates its recents entry, but the update notice goes out once, for the
    // last of them, and not at all when the list is empty. back() relies on that check.
    if (!queues.announced.empty()) {
        for (const auto& item : queues.announced) {
            NotifyItemRecent(item);
        }
        OnItemUpdated(queues.announced.back());
    }
    // Replays come last, so that an item finished in this pass has its sound in the store before
    // it is read back.
    RunReplays(queues.replays);
}

void CHistoryManager::RunReplays(HistoryItemList& replays) {
    for (const auto& item : replays) {
        if (m_stopping) {
            return;
        }
        // Without a callback the result goes to the manager's own OnReplayReady. Requests below
        // carry the callback of whoever asked.
        ReplayItem(item, nullptr);
    }
    Request request;
    while (TakeRequest(request)) {
        ReplayItem(request.first, request.second);
    }
}

void CHistoryManager::RunHousekeeping() {
    const std::uint64_t now = GetTickCount64Ms();
    if (now - m_lastHousekeeping > kHousekeepingIntervalMs) {
        m_store->Housekeep();
        m_lastHousekeeping = now;
    }
    // Save is tried only when something changed and more than 10 s have passed: after a save at
    // tick 100000, a pass at 110000 skips it and one at 110001 does not. If Save gives false, both
    // fields stay as they are and the next pass tries again.
    if (m_dirty && now - m_lastSave > kSaveIntervalMs && m_store->Save(false)) {
        m_dirty = false;
        m_lastSave = GetTickCount64Ms();
    }
}

void CHistoryManager::DeleteInvalidItems(const HistoryItemList& items) {
    if (items.empty()) {
        return;
    }
    bool entryWent = false;
    for (const auto& item : items) {
        // The call stands left of `||` on purpose: the other way round, the first true would
        // short-circuit and leave the remaining items undeleted. The recents are then reloaded
        // once for the whole list.
        entryWent = DeleteInvalidItem(item) || entryWent;
    }
    OnItemsChanged(nullptr, items);
    if (entryWent) {
        ReloadRecents();
    }
    m_dirty = true;
}

// Gives what ForgetItem reports, which tells the caller whether the recents must be reloaded. An
// item the store does not have gives false and is only logged.
bool CHistoryManager::DeleteInvalidItem(const std::shared_ptr<CHistoryItem>& item) {
    if (!m_store->DeleteItem(item)) {
        LogTagToClient(m_controller, kLogTagHistory, kLogError, L"DeleteInvalidItem: not found");
        return false;
    }
    const bool entryWent = ForgetItem(item);
    LogTagToClient(m_controller, kLogTagHistory, kLogInfo, L"DeleteInvalidItem: OK");
    return entryWent;
}

// The item is announced and taken over even if the store did not keep it; the result only decides
// whether ApplyQueues may send its receipt.
bool CHistoryManager::StoreNewItem(const std::shared_ptr<CHistoryItem>& item) {
    const bool kept = m_store->AddItem(item);
    OnItemAdded(item);
    TakeItem(item);
    return kept;
}

bool CHistoryManager::FinishVoiceItem(const std::shared_ptr<CHistoryItem>& item) {
    HistoryItemList removed;
    // An update may remove other items, which come back in `removed`. They are forgotten before
    // the listeners hear of the change. False means nothing was written, so the caller leaves
    // m_dirty alone.
    if (item->IsEmpty() || !m_store->UpdateItem(item, &removed)) {
        return false;
    }
    const bool entryWent = ForgetItems(removed);
    OnItemsChanged(item, removed);
    if (entryWent) {
        ReloadRecents();
    }
    return true;
}

// A row not written yet matches nothing here: it takes the item's status when it is written.
void CHistoryManager::WriteDeliveryStatus(const std::shared_ptr<CHistoryItem>& item) {
    // Read once, so that the store and the listeners get the same value even if the status changes
    // meanwhile.
    const std::uint32_t status = item->GetDeliveryStatus();
    m_store->UpdateDeliveryStatus(item->GetContactId(), item->GetUniqueServerId(), 0, item->IsIncoming(), status);
    OnDeliveryStatus(item->GetUniqueServerId(), item->IsIncoming(), status);
}

void CHistoryManager::ReplayItem(const std::shared_ptr<CHistoryItem>& item,
                                 const std::shared_ptr<IHistoryReaderCallback>& callback) {
    auto message = std::make_shared<CMessageFromHistory>(m_controller, m_replayServices, item);
    // The content is loaded in full before anyone is told. A failed load is reported too, with
    // `failed` set, so the asker gets an answer either way.
    const bool failed = !LoadReplayContent(*message);
    if (callback) {
        callback->OnReplayReady(message, failed);
    } else {
        OnReplayReady(message, failed);
    }
}

// A picture's replay is the load of its files by the gallery.
bool CHistoryManager::LoadReplayContent(CMessageFromHistory& message) {
    const auto item = message.GetPlayedItem();
    if (!item) {
        return false;
    }
    if (item->IsImage()) {
        const auto gallery = m_controller ? m_controller->GetGallery() : nullptr;
        const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(item);
        return gallery && image && gallery->LoadImage(image, false);
    }
    const AudioPayload payload = m_store->GetAudioPayload(item);
    // The stated size is capped by the bytes really there: a size of 500 over 480 bytes gives a
    // span of 480. Missing bytes give an empty span, which the parser still gets to judge.
    const std::span<const std::uint8_t> bytes =
        payload.bytes ? std::span<const std::uint8_t>(payload.bytes->data(),
                                                      std::min<std::size_t>(payload.size, payload.bytes->size()))
                      : std::span<const std::uint8_t>();
    // Numbers the sound records only: a header followed by two records gives them 0 and 1.
    std::uint32_t index = 0;
    return history::ParseVoicePayload(bytes, foundation::ClientLogger(m_controller),
                                      [&](bool header, std::span<const std::uint8_t> record) {
                                          // A record is a view that does not own its bytes, so the
                                          // message gets a copy it can keep after the payload is
                                          // gone.
                                          std::shared_ptr<std::uint8_t[]> copy(new std::uint8_t[record.size()]);
                                          std::copy(record.begin(), record.end(), copy.get());
                                          const auto length = static_cast<std::uint32_t>(record.size());
                                          if (header) {
                                              message.SetHeader(AudioHeaderDesc{copy, length});
                                              return;
                                          }
                                          AudioBufferDesc buffer;
                                          buffer.data = copy;
                                          buffer.size = length;
                                          buffer.index = index++;
                                          message.ProcessBuffer(std::move(buffer));
                                      });
}
