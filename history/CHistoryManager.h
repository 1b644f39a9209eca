#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CLock.h"
#include "history/CHistoryClients.h"
#include "history/CRecentStorage.h"
#include "history/ReceivedCallAlert.h"
#include "messaging/Services.h"
#include "platform/kernel/Types.h"

class CAudioInHistoryItem;
class CAudioOutHistoryItem;
class CClient;
class CCrosslinkMsgDetails;
class CHistoryItemStorage;
class CLocationHistoryItem;
class CMessageFromHistory;
class CNetworkMessageStatus;

// The per-user entry point of the history: owns the store and one worker thread. Any thread may call it. Writes
// queue an item under the queue lock and wake the worker, which applies the queues in a fixed order, tells the
// listeners and keeps the recents in step; the reads a window needs at once go to the store on the caller's thread.
class CHistoryManager : public CRecentStorage, public CHistoryClients {
public:
    // The store of `userName` in `historyFolder`; a replayed message gets `replayServices` (the message manager's).
    CHistoryManager(CClient* controller, const std::wstring& userName, std::filesystem::path historyFolder,
                    MESSAGING::Services replayServices);
    // Stops the worker after one last pass that writes every queued item, and closes the store.
    ~CHistoryManager() override;
    CHistoryManager(const CHistoryManager&) = delete;
    CHistoryManager& operator=(const CHistoryManager&) = delete;

    // Voice (CHistoryManagerVoice.cpp).
    std::shared_ptr<CAudioOutHistoryItem> CreateOutgoingVoiceItem(const std::string& codec, const std::string& text,
                                                                  const std::string& serverId,
                                                                  const std::string& externalId);
    void OnOutPacket(const std::shared_ptr<CHistoryItem>& item);
    // Holds back an item whose results are not all in until 60 s after its start; it is written then, once the
    // results are in, or when the manager stops. Queued once however often it is called.
    void EndOutMessage(const std::shared_ptr<CHistoryItem>& item);
    std::shared_ptr<CHistoryItem> BeginInMessage(const std::shared_ptr<MESSAGING::CMessageBase>& message);
    void EndInMessage(const std::shared_ptr<CHistoryItem>& item,
                      const std::shared_ptr<MESSAGING::CMessageBase>& message);
    void MarkInItemFailed(const std::shared_ptr<CHistoryItem>& item,
                          const std::shared_ptr<MESSAGING::CMessageBase>& message);

    // Content (CHistoryManagerContent.cpp).
    std::shared_ptr<CHistoryItem> AddOutgoingText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                  const std::wstring& text, const std::string& externalId);
    // A zero `time` is now.
    std::shared_ptr<CHistoryItem> AddIncomingText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                  const std::wstring& author, const std::wstring& authorDisplayName,
                                                  const std::wstring& text, plat::FILETIME time,
                                                  const std::string& externalId, const std::string& serverId,
                                                  std::shared_ptr<CCrosslinkMsgDetails> crosslink);
    std::shared_ptr<CHistoryItem> AddOutgoingCallAlert(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                       const std::wstring& text, int level,
                                                       const std::string& externalId);
    // `queued` is the alert queue's entry for the alert.
    std::shared_ptr<CHistoryItem> AddIncomingCallAlert(const ReceivedCallAlert& alert,
                                                       std::weak_ptr<const void> queued);
    std::shared_ptr<CHistoryItem> AddOutgoingLocation(const std::shared_ptr<BUDDY_::CItem>& contact, double latitude,
                                                      double longitude, double accuracy, const std::wstring& text,
                                                      const std::string& externalId);
    void AddIncomingLocation(const std::shared_ptr<BUDDY_::CItem>& contact,
                             const std::shared_ptr<CLocationHistoryItem>& item);
    // With a non-zero `expire` or `period`, both become the event's expiry.
    std::shared_ptr<CHistoryItem> AddChannelEvent(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                  const std::wstring& target, const std::wstring& onBehalf, int code,
                                                  std::uint64_t expire, int period);
    std::shared_ptr<CHistoryItem> AddEmergencyEvent(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                    const std::wstring& text, int code, const std::string& emergencyId);
    // Queues a changed item for storing.
    void QueueItem(const std::shared_ptr<CHistoryItem>& item);
    void AnnounceItem(const std::shared_ptr<CHistoryItem>& item);
    // On the caller's thread.
    void SetItemRead(const std::shared_ptr<CHistoryItem>& item, bool read);
    void UpdateDeliveryStatus(const std::shared_ptr<BUDDY_::CItem>& contact, const std::string& serverId, int value,
                              bool incoming, std::uint32_t status);
    // Stores the delivery status `item` took since it was queued (a voice message's end answered, or its resend
    // delivered), which its row would otherwise never learn once written. On the worker, after the queued writes.
    void StoreDeliveryStatus(const std::shared_ptr<CHistoryItem>& item);
    void MarkContactRead(const std::shared_ptr<BUDDY_::CItem>& contact);
    // False while the setting ProtectHistory is on or for an empty list; else the store's result.
    bool DeleteItems(const HistoryItemList& items);

    // Answered on the worker: to `callback` alone, or without one to the listeners.
    void QueueRequest(const std::shared_ptr<CHistoryItem>& item,
                      const std::shared_ptr<IHistoryReaderCallback>& callback);
    void QueueReplay(const std::shared_ptr<CHistoryItem>& item);
    void RequestDismissAll();
    void RequestUnansweredRecount();

    // Reads, on the caller's thread.
    void Search(const std::wstring& text, int ignored, HistoryItemList& items, std::size_t limit);
    void SearchImages(const std::wstring& text, int ignored, HistoryItemList& items);
    void GetContactPage(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items, std::size_t limit);
    void GetContactPageAround(const std::string& contactId, int ignored, HistoryItemList& items, std::size_t count,
                              plat::FILETIME time);
    void GetContactPageBefore(const std::string& contactId, HistoryItemList& items, std::size_t count,
                              plat::FILETIME time, const std::string& beforeId);
    void GetContactImages(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items);
    bool HasMessages(const std::shared_ptr<BUDDY_::CItem>& contact);
    std::shared_ptr<CHistoryItem> FindItem(const std::string& historyId);
    std::shared_ptr<CHistoryItem> FindFirstUnread(const std::string& contactId);
    std::shared_ptr<CHistoryItem> FindByServerId(const std::string& contactId, const std::string& serverId,
                                                 bool incoming);
    void FindByEmergencyId(const std::string& emergencyId, HistoryItemList& items);
    CHistoryItemStorage* GetStorage() const { return m_store.get(); }
    bool IsLoading() const { return m_loading; }

    // The recents.
    void ApplySettings() override;
    bool IsRecentUnanswered(const std::string& recentId, int mode, int reserved, std::int64_t interval) override;
    void SetRecentAnswered(const std::string& recentId) override;
    virtual void ReloadRecents();
    void DeleteRecent(const std::string& key);
    // None while UnansweredCallsMode is 0.
    std::shared_ptr<CHistoryItem> GetFirstUnanswered(const std::string& key);

    // The receipt of `item` to `sender` when the receipt rule holds: a single contact other than the echo contact,
    // and an item with a server id.
    void SendReceipt(const std::shared_ptr<BUDDY_::CItem>& sender, const std::shared_ptr<CHistoryItem>& item, int kind,
                     int status);

private:
    // A "received" receipt owed to the sender of a new item, sent once the item is kept.
    struct QueuedReceipt {
        std::shared_ptr<BUDDY_::CItem> sender;
        std::shared_ptr<CHistoryItem> item;
        int kind = 0;
    };
    struct Queues {
        std::vector<QueuedReceipt> receipts;
        HistoryItemList finishedVoice;
        HistoryItemList invalid;
        HistoryItemList newItems;
        HistoryItemList announced;
        HistoryItemList replays;
        HistoryItemList statuses;
    };
    using Request = std::pair<std::shared_ptr<CHistoryItem>, std::shared_ptr<IHistoryReaderCallback>>;

    std::shared_ptr<CHistoryItem> FirstUnanswered(const std::string& key, int mode, std::int64_t interval);

    // Queues (CHistoryManager.cpp).
    void Signal();
    void QueueForStoring(const std::shared_ptr<CHistoryItem>& item);
    // The same for a received item, whose sender gets the receipt of `kind` once the store kept it.
    void QueueReceivedForStoring(const std::shared_ptr<BUDDY_::CItem>& sender,
                                 const std::shared_ptr<CHistoryItem>& item, int kind);
    // Changes the queues under the queue lock, then wakes the worker.
    void Enqueue(const std::function<void(Queues&)>& change);
    bool TakeRequest(Request& request);
    // The held-back sent voice items whose time came, or all of them with `all`, go to the queues.
    void ReleaseDeferred(bool all);

    // The worker (CHistoryManagerWorker.cpp).
    static plat::DWORD WorkerMain(void* manager);
    void WorkerLoop();
    void LoadStore();
    void RunPass(std::uint64_t& finishedVoice);
    void ApplyQueues(Queues& queues, std::uint64_t& finishedVoice);
    void RunReplays(HistoryItemList& replays);
    void RunHousekeeping();
    void DeleteInvalidItems(const HistoryItemList& items);
    bool DeleteInvalidItem(const std::shared_ptr<CHistoryItem>& item);
    bool StoreNewItem(const std::shared_ptr<CHistoryItem>& item);
    bool FinishVoiceItem(const std::shared_ptr<CHistoryItem>& item);
    void WriteDeliveryStatus(const std::shared_ptr<CHistoryItem>& item);
    void ReplayItem(const std::shared_ptr<CHistoryItem>& item, const std::shared_ptr<IHistoryReaderCallback>& callback);
    bool LoadReplayContent(CMessageFromHistory& message);
    // Whether a sent voice item's results are in or its 60 s have passed, so that it may be written.
    bool IsOutItemDue(const CAudioOutHistoryItem& item) const;
    void QueueFinishedOutItem(const std::shared_ptr<CAudioOutHistoryItem>& item);

    const MESSAGING::Services m_replayServices;
    THREAD_MISC::CLock m_queueLock;
    std::unique_ptr<CHistoryItemStorage> m_store;
    plat::HANDLE m_worker = nullptr;
    plat::HANDLE m_wake = nullptr;
    Queues m_queues;
    std::deque<Request> m_requests;
    // Sent voice items that EndOutMessage held back; guarded by the queue lock.
    std::vector<std::shared_ptr<CAudioOutHistoryItem>> m_deferred;
    enum RequestFlag : std::uint16_t { kDismissAll = 1, kRecount = 2, kReloadRecents = 4 };
    std::atomic<std::uint16_t> m_requestFlags = 0;
    // Set by the worker and by DeleteItems on the caller's thread.
    std::atomic<bool> m_dirty = false;
    // The worker's alone.
    std::uint64_t m_lastSave = 0;
    std::uint64_t m_lastHousekeeping = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_loading = true;
};
