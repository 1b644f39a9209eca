#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CLock.h"
#include "history/CHistoryDataStorage.h"
#include "history/CHistoryItemStorage.h"

class CLogger;
class HistoryFolder;

// The history as it was kept before the database: the item file "<data user name>'s HistoryItems" and the payload
// file "<data user name>'s HistoryData" of the history folder. It exists only for the one import into a new
// database, so it reads and never writes: the files are opened for reading alone, and the operations that would
// change them (Save, AddItem, UpdateItem, the deletes) keep the base's "nothing". Loaded and read on the importing
// thread; its lock guards the item list.
class CHistoryItemStorageJson : public CHistoryItemStorage {
public:
    // `folder` outlives the store. `limit` is the size of the payload file's ring; the payload file is opened at once.
    CHistoryItemStorageJson(CClient* controller, const std::wstring& userName, const HistoryFolder& folder,
                            std::uint32_t limit);

    void Lock() override;
    void Unlock() override;
    // Reads the whole item file; a missing or malformed file leaves the store empty. The flag only asked for
    // progress reports, which this client does not show.
    void Load(int flag) override;
    // Every item for an empty text, else those whose texts match it upper-cased; oldest first, without a limit.
    void Search(const std::wstring& text, int ignored, HistoryItemList& items, std::size_t limit) override;
    // The voice item's bytes in the payload file; an empty payload, with a log line, when they lie beyond it.
    AudioPayload GetAudioPayload(const std::shared_ptr<CHistoryItem>& item) override;

    CHistoryDataStorage& PayloadFile() { return m_payloadFile; }

private:
    const HistoryFolder& m_historyFolder;
    CLogger* m_logger;
    HistoryItemList m_items;
    CHistoryDataStorage m_payloadFile;
    THREAD_MISC::CLock m_lock;
};
