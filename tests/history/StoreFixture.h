#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/history/SqliteRows.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace history_test {

// The start of the virtual clock of the store tests, in seconds since 1970.
constexpr std::int64_t kStoreStart = 1700000000;

// A history store of the user "alice" in a private test folder, on the virtual clock, its controller a recording
// client with a settings store and a contact list. Items are made at the times the tests give.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture();
    ~StoreFixture() override;

    // A new store of the folder, loaded.
    std::unique_ptr<CHistoryItemsStorgeSqlite> OpenStore();
    std::filesystem::path HistoryFolder() const { return m_root / "History"; }
    std::filesystem::path DatabaseFile() const { return HistoryFolder() / "alice_db"; }
    std::filesystem::path BackupFile() const { return HistoryFolder() / "alice_db.bak"; }
    std::filesystem::path PayloadFolder() const { return HistoryFolder() / "alice_adata"; }
    bool HasPayloadFile(const std::string& historyId) const;

    // The clock at `seconds` after the start.
    void At(std::int64_t seconds);
    // A text the user sends to `contact` at `seconds` after the start.
    std::shared_ptr<CTextMessageHistoryItem> SentText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                      const std::wstring& text, std::int64_t seconds);
    // A text received from `contact` at `seconds` after the start, unread.
    std::shared_ptr<CTextMessageHistoryItem> ReceivedText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                          const std::wstring& text, std::int64_t seconds);
    // A received voice item of `durationMs` from `contact` at `seconds` after the start, with its packets.
    std::shared_ptr<CAudioInHistoryItem> ReceivedVoice(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                       std::uint32_t durationMs, std::int64_t seconds);
    // Adds the item and, for a voice item, stores its payload, as the history manager does.
    void Store(CHistoryItemsStorgeSqlite& store, const std::shared_ptr<CHistoryItem>& item);

    // A connection of the test's own to the database file, rows read with the test's helpers.
    std::vector<Row> FileRows(const std::string& sql) const;
    std::vector<std::string> FileColumn(const std::string& sql) const;
    // The actions of the tracked events and the texts of the tracked exceptions since the last mark.
    std::vector<std::string> TrackedActions() const;
    void MarkJournal() { m_journalMark = m_client.Journal().size(); }
    std::size_t Failures();

    plat::ScopedVirtualClock m_clock;
    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings;
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    Contacts m_contacts;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    int m_reloads = 0;
    std::size_t m_journalMark = 0;
};

}  // namespace history_test
