#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/AudioPayload.h"
#include "platform/kernel/Time.h"

class CAudioInHistoryItem;
class CAudioOutHistoryItem;
class CClient;
class CHistoryItem;
class CRecentItem;

namespace BUDDY_ {
class CItem;
}

using HistoryItemList = std::vector<std::shared_ptr<CHistoryItem>>;
// Recents entries by their recents key.
using RecentsMap = std::map<std::string, std::shared_ptr<CRecentItem>>;

// What the history option page shows of a store; a field whose query failed stays 0.
struct HistoryStatistics {
    // Stored items.
    std::uint64_t RecordCount = 0;
    // Milliseconds of stored voice.
    std::uint64_t TotalDuration = 0;
    // Seconds since 1970 of the last compaction, 0 when none is recorded.
    std::uint64_t LastMaintenance = 0;
    // Seconds since 1970 of the backup file, 0 without one.
    std::uint64_t LastBackup = 0;
};

// The stored history of one signed-in user, as the history manager, the recents and the history option page reach
// it. Every operation reports failures by an empty or false result and a log line, never by an exception. The base
// answers every query with nothing; the stores override what they hold.
class CHistoryItemStorage {
public:
    virtual ~CHistoryItemStorage();
    CHistoryItemStorage(const CHistoryItemStorage&) = delete;
    CHistoryItemStorage& operator=(const CHistoryItemStorage&) = delete;

    virtual void Lock();
    virtual void Unlock();
    virtual void Load(int flag) = 0;
    virtual bool Save(bool final);
    // Forgets the cached items nobody holds any more and reaps a finished maintenance.
    virtual void Housekeep();
    // `recents` is emptied first.
    virtual void GetRecents(RecentsMap& recents);
    // Gives whether the item is kept as the settings ask: false when its row could not be written, or when the
    // store could keep it only in this session's memory because no database file could be had.
    virtual bool AddItem(const std::shared_ptr<CHistoryItem>& item);
    // `removed` receives the items whose payload the update overwrote (a store with one payload file for all).
    virtual bool UpdateItem(const std::shared_ptr<CHistoryItem>& item, HistoryItemList* removed);
    // Items whose names or text contain `text`; with a `limit`, only the newest that many. Oldest first.
    virtual void Search(const std::wstring& text, int ignored, HistoryItemList& items, std::size_t limit);
    virtual void SearchImages(const std::wstring& text, int ignored, HistoryItemList& items);
    // The newest `limit` items of the contact (all with 0), oldest first.
    virtual void GetContactPage(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items,
                                std::size_t limit);
    // The `count` items of the contact before `time`, then every one from `time` on; oldest first.
    virtual void GetContactPageAround(const std::string& contactId, int ignored, HistoryItemList& items,
                                      std::size_t count, plat::FILETIME time);
    // The `count` items of the contact before the item `beforeId` of `time` in the order of time and then of
    // storing, which tells apart the items of one second; oldest first. An empty or unknown id: before `time`.
    virtual void GetContactPageBefore(const std::string& contactId, HistoryItemList& items, std::size_t count,
                                      plat::FILETIME time, const std::string& beforeId);
    virtual void GetContactImages(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items);
    // `contact` may be null: any item at all.
    virtual bool HasMessages(const std::shared_ptr<BUDDY_::CItem>& contact);
    virtual std::shared_ptr<CHistoryItem> FindLastOfKind(const std::string& contactId, bool incoming, bool voice,
                                                         bool callAlert, bool image, bool location);
    virtual std::shared_ptr<CHistoryItem> FindItem(const std::string& historyId);
    virtual void DeleteRecent(const std::string& recentId);
    virtual bool DeleteItems(const HistoryItemList& items);
    // No item gives true.
    virtual bool DeleteItem(const std::shared_ptr<CHistoryItem>& item);
    virtual bool DeleteAll();
    // `items` receives the live items that were unread, for the caller to mark.
    virtual void MarkContactRead(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items);
    virtual std::shared_ptr<CHistoryItem> FindFirstUnread(const std::string& contactId);
    virtual std::shared_ptr<CHistoryItem> FindFirstUnanswered(const std::string& recentId, std::int64_t seconds);
    virtual void SetItemRead(const std::shared_ptr<CHistoryItem>& item);
    virtual void UpdateDeliveryStatus(const std::string& contactId, const std::string& serverId, int ignored,
                                      bool incoming, std::uint32_t status);
    // A zero `time` means now.
    virtual void SetRecentAnswered(const std::string& recentId, plat::FILETIME time);
    virtual AudioPayload GetAudioPayload(const std::shared_ptr<CHistoryItem>& item);
    virtual std::shared_ptr<CHistoryItem> FindByServerId(const std::string& contactId, const std::string& serverId,
                                                         bool incoming);
    virtual std::shared_ptr<CHistoryItem> FindStoredCopy(const std::shared_ptr<CHistoryItem>& item);
    virtual bool GetStatistics(HistoryStatistics& statistics);
    virtual void StartVacuum();
    virtual void StartBackup();
    virtual void StartRestore();
    virtual std::wstring CheckIntegrity();
    // Without a budget the trim has no end; with one, each voice item it takes uses one unit.
    virtual void DropBeyondRetention(std::optional<std::size_t> budget);
    virtual bool IsHistoryDisabled() const;
    virtual void FindByEmergencyId(const std::string& emergencyId, HistoryItemList& items);

    // The item factories: new voice items that share the item lock of the process (SharedItemLock), which outlives
    // every store, as an item may outlive the store that made it.
    // A received voice item to be filled by the incoming path.
    std::shared_ptr<CAudioInHistoryItem> NewAudioInItem() const;
    // A sent voice message that starts now.
    std::shared_ptr<CAudioOutHistoryItem> NewAudioOutItem(std::string codec, std::string creationText) const;

protected:
    // A store without a user (test stores).
    CHistoryItemStorage();
    // The store of `userName`'s history in `folder`.
    CHistoryItemStorage(CClient* controller, const std::wstring& userName, std::filesystem::path folder);

    CClient* Controller() const { return m_controller; }
    // The user name forms of the file names (HistoryUserName.h): the database, its payload folder and the legacy
    // answered file take the first, the legacy item and payload files the second.
    const std::string& FileUserName() const { return m_fileUserName; }
    const std::string& DataUserName() const { return m_dataUserName; }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    CClient* m_controller = nullptr;
    std::string m_fileUserName;
    std::string m_dataUserName;
    std::filesystem::path m_folder;
};
