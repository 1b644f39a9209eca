/*
 * Serves the legacy history from memory for the import. Load parses the item file into a list,
 * Search picks items from that list, and GetAudioPayload uses the byte range an item carries to
 * fetch its voice from the payload file. Before Load, Search finds nothing.
 */
#include "history/CHistoryItemStorageJson.h"

#include <span>

#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/HistoryFolder.h"
#include "history/LegacyFile.h"
#include "history/LegacyItemFile.h"
#include "platform/system/CharCase.h"

CHistoryItemStorageJson::CHistoryItemStorageJson(CClient* controller, const std::wstring& userName,
                                                 const HistoryFolder& folder, std::uint32_t limit)
    : CHistoryItemStorage(controller, userName, folder.Path()),
      m_historyFolder(folder),
      m_logger(foundation::ClientLogger(controller)),
      m_payloadFile(folder, DataUserName(), limit) {
    m_payloadFile.Open();
}

void CHistoryItemStorageJson::Lock() {
    m_lock.Enter();
}

void CHistoryItemStorageJson::Unlock() {
    m_lock.Leave();
}

void CHistoryItemStorageJson::Load(int) {
    std::string text;
    if (!history::ReadWholeLegacyFile(m_historyFolder.Descriptor(), history::LegacyItemFileName(DataUserName()),
                                      UINT64_MAX, text)) {
        return;
    }
    // Parsing runs before the lock is taken, so the lock covers only the append. The list is not
    // cleared first: a second Load would add the same items again.
    HistoryItemList items = history::ParseLegacyItems(text);
    THREAD_MISC::CGuard guard(m_lock);
    m_items.insert(m_items.end(), items.begin(), items.end());
}

void CHistoryItemStorageJson::Search(const std::wstring& text, int, HistoryItemList& items, std::size_t) {
    // The search text is upper-cased once for the whole list, as MatchesText is handed text
    // already in that form.
    std::wstring upper(text);
    plat::CharUpperW(upper);
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& item : m_items) {
        if (upper.empty() || item->MatchesText(upper, {})) {
            items.push_back(item);
        }
    }
}

AudioPayload CHistoryItemStorageJson::GetAudioPayload(const std::shared_ptr<CHistoryItem>& item) {
    if (!item) {
        return {};
    }
    // The range excludes its end: 100 to 340 reads 240 bytes from offset 100. An end at or before
    // the start, such as 500 to 200, means no payload, and the test keeps the subtraction below
    // from passing zero.
    const auto [start, end] = item->GetDataRange();
    if (end <= start) {
        return {};
    }
    std::string bytes;
    if (!m_payloadFile.Read(bytes, start, end - start)) {
        LogTag(m_logger, kLogTagHistory, kLogError,
               L"History: the voice payload of %s (%u bytes at %u) lies beyond the legacy payload file; it is left out",
               Utf8ToWide(item->GetHistoryId()), end - start, start);
        return {};
    }
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return AudioPayload{MakeSharedBytes(view), static_cast<std::uint32_t>(bytes.size())};
}
