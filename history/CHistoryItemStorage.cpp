/*
 * Gives a history store its neutral defaults: queries yield empty or null results, and changes
 * report false or do nothing. A derived store overrides the operations it can serve and inherits
 * the rest. DeleteItem and FindStoredCopy carry logic of their own, built on the virtual
 * DeleteItems and FindByServerId, so a store that overrides those two gets the others working as
 * well. The constructor works out both user name forms once, and the factories tie new voice items
 * to one shared item lock.
 */
#include "history/CHistoryItemStorage.h"

#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CHistoryItem.h"
#include "history/HistoryUserName.h"
#include "history/SharedItemLock.h"

// Leaves the controller null and the user names and folder empty, so code working on such a store
// must not count on them.
CHistoryItemStorage::CHistoryItemStorage() = default;

// Both name forms are derived here once and have no setter. The base is complete before the
// members of a derived store are built, so their initialisers may already call FileUserName(),
// DataUserName() and Folder().
CHistoryItemStorage::CHistoryItemStorage(CClient* controller, const std::wstring& userName,
                                         std::filesystem::path folder)
    : m_controller(controller),
      m_fileUserName(history::FileUserName(userName)),
      m_dataUserName(history::DataUserName(userName)),
      m_folder(std::move(folder)) {}

CHistoryItemStorage::~CHistoryItemStorage() = default;

// A store that does not override this pair gets no exclusion from it: the legacy store enters its
// own lock here, while the SQLite store locks inside its operations.
void CHistoryItemStorage::Lock() {}

void CHistoryItemStorage::Unlock() {}

// Nothing is held back for saving in the base.
bool CHistoryItemStorage::Save(bool) {
    return true;
}

void CHistoryItemStorage::Housekeep() {}

void CHistoryItemStorage::GetRecents(RecentsMap& recents) {
    recents.clear();
}

bool CHistoryItemStorage::AddItem(const std::shared_ptr<CHistoryItem>&) {
    return false;
}

bool CHistoryItemStorage::UpdateItem(const std::shared_ptr<CHistoryItem>&, HistoryItemList*) {
    return false;
}

// The list is left as it came rather than cleared, so entries the caller already put there stay.
void CHistoryItemStorage::Search(const std::wstring&, int, HistoryItemList&, std::size_t) {}

void CHistoryItemStorage::SearchImages(const std::wstring&, int, HistoryItemList&) {}

void CHistoryItemStorage::GetContactPage(const std::shared_ptr<BUDDY_::CItem>&, HistoryItemList&, std::size_t) {}

void CHistoryItemStorage::GetContactPageAround(const std::string&, int, HistoryItemList&, std::size_t, plat::FILETIME) {
}

void CHistoryItemStorage::GetContactPageBefore(const std::string&, HistoryItemList&, std::size_t, plat::FILETIME,
                                               const std::string&) {}

void CHistoryItemStorage::GetContactImages(const std::shared_ptr<BUDDY_::CItem>&, HistoryItemList&) {}

bool CHistoryItemStorage::HasMessages(const std::shared_ptr<BUDDY_::CItem>&) {
    return false;
}

std::shared_ptr<CHistoryItem> CHistoryItemStorage::FindLastOfKind(const std::string&, bool, bool, bool, bool, bool) {
    return {};
}

std::shared_ptr<CHistoryItem> CHistoryItemStorage::FindItem(const std::string&) {
    return {};
}

void CHistoryItemStorage::DeleteRecent(const std::string&) {}

bool CHistoryItemStorage::DeleteItems(const HistoryItemList&) {
    return false;
}

// A null item counts as already deleted and never reaches DeleteItems. Any other item goes there
// as a list of one, so the result is that of the store's own override.
bool CHistoryItemStorage::DeleteItem(const std::shared_ptr<CHistoryItem>& item) {
    return !item || DeleteItems({item});
}

bool CHistoryItemStorage::DeleteAll() {
    return false;
}

void CHistoryItemStorage::MarkContactRead(const std::shared_ptr<BUDDY_::CItem>&, HistoryItemList&) {}

std::shared_ptr<CHistoryItem> CHistoryItemStorage::FindFirstUnread(const std::string&) {
    return {};
}

std::shared_ptr<CHistoryItem> CHistoryItemStorage::FindFirstUnanswered(const std::string&, std::int64_t) {
    return {};
}

void CHistoryItemStorage::SetItemRead(const std::shared_ptr<CHistoryItem>&) {}

void CHistoryItemStorage::UpdateDeliveryStatus(const std::string&, const std::string&, int, bool, std::uint32_t) {}

void CHistoryItemStorage::SetRecentAnswered(const std::string&, plat::FILETIME) {}

AudioPayload CHistoryItemStorage::GetAudioPayload(const std::shared_ptr<CHistoryItem>&) {
    return {};
}

std::shared_ptr<CHistoryItem> CHistoryItemStorage::FindByServerId(const std::string&, const std::string&, bool) {
    return {};
}

// The copy is looked up by contact, server id and direction together, through the store's override
// of FindByServerId. A null item gives null without a lookup.
std::shared_ptr<CHistoryItem> CHistoryItemStorage::FindStoredCopy(const std::shared_ptr<CHistoryItem>& item) {
    return item ? FindByServerId(item->GetContactId(), item->GetUniqueServerId(), item->IsIncoming()) : nullptr;
}

// The structure is not touched, so only the false result tells the caller that its numbers mean
// nothing.
bool CHistoryItemStorage::GetStatistics(HistoryStatistics&) {
    return false;
}

void CHistoryItemStorage::StartVacuum() {}

void CHistoryItemStorage::StartBackup() {}

void CHistoryItemStorage::StartRestore() {}

std::wstring CHistoryItemStorage::CheckIntegrity() {
    return {};
}

void CHistoryItemStorage::DropBeyondRetention(std::optional<std::size_t>) {}

bool CHistoryItemStorage::IsHistoryDisabled() const {
    return false;
}

void CHistoryItemStorage::FindByEmergencyId(const std::string&, HistoryItemList&) {}

std::shared_ptr<CAudioInHistoryItem> CHistoryItemStorage::NewAudioInItem() const {
    return std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock());
}

std::shared_ptr<CAudioOutHistoryItem> CHistoryItemStorage::NewAudioOutItem(std::string codec,
                                                                           std::string creationText) const {
    return std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock(), std::move(codec),
                                                  std::move(creationText));
}
