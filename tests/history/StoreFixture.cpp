/*
 * Sets up the client, settings and contacts that a history store needs, and gives tests short ways
 * to make items and look at results. Items take their times from the virtual clock, which At moves
 * before each one is made. OpenStore gives a loaded store on the test folder, Store puts items
 * into it, and FileRows checks the database file through a separate connection. TrackedActions and
 * Failures read back what the store reported to the recording client.
 */
#include "tests/history/StoreFixture.h"

#include <sqlite3.h>

#include "contacts/CBuddy.h"
#include "foundation/Clocks.h"
#include "history/HistoryTime.h"
#include "history/SharedItemLock.h"
#include "tests/contacts/QuietBuddyListServices.h"

namespace history_test {

namespace {

// Longest stretch of audio, in milliseconds, that ReceivedVoice puts into one packet.
constexpr std::uint32_t kPacketMs = 60000;

}  // namespace

StoreFixture::StoreFixture()
    : m_settings(std::make_shared<CUserSettingsWin32>(nullptr, L"", L"")),
      m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices())),
      m_bob(m_contacts.Make(L"bob", L"Bob Builder")),
      m_carol(m_contacts.Make(L"carol", L"Carol Singer")) {
    At(0);
    // Tests read the file beside the store; the exclusive mode is the locked tests' own.
    m_settings->SetContactHistoryExclusiveDbAccess(false);
    // Registered before a test can open a store, so that the store finds these settings and this
    // contact list when it asks the client.
    m_client.SetResult("GetSettings", m_settings);
    m_client.SetResult("GetBuddyList", m_list);
}

StoreFixture::~StoreFixture() = default;

std::unique_ptr<CHistoryItemsStorgeSqlite> StoreFixture::OpenStore() {
    // The callback counts reload requests in m_reloads through this, so the store must be closed
    // before the fixture goes.
    auto store =
        std::make_unique<CHistoryItemsStorgeSqlite>(&m_client, L"alice", HistoryFolder(), [this] { ++m_reloads; });
    store->Load(0);
    return store;
}

bool StoreFixture::HasPayloadFile(const std::string& historyId) const {
    return std::filesystem::exists(PayloadFolder() / (historyId + ".aud"));
}

void StoreFixture::At(std::int64_t seconds) {
    // The clock counts milliseconds: At(10) sets 1700000010000.
    m_clock->SetUnixMs((kStoreStart + seconds) * 1000);
}

std::shared_ptr<CTextMessageHistoryItem> StoreFixture::SentText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                const std::wstring& text, std::int64_t seconds) {
    // The constructor below is given no time, so the clock has to stand at the wanted second
    // first.
    At(seconds);
    return std::make_shared<CTextMessageHistoryItem>(*contact, text);
}

std::shared_ptr<CTextMessageHistoryItem> StoreFixture::ReceivedText(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                    const std::wstring& text, std::int64_t seconds) {
    At(seconds);
    // Unlike a sent text, a received one is handed its time, read from the clock just set.
    plat::FILETIME now;
    GetSystemFileTime(&now);
    return std::make_shared<CTextMessageHistoryItem>(contact, L"", L"", text, now);
}

std::shared_ptr<CAudioInHistoryItem> StoreFixture::ReceivedVoice(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                 std::uint32_t durationMs, std::int64_t seconds) {
    At(seconds);
    IncomingVoiceDetails details{};
    GetSystemFileTime(&details.time);
    details.codecName = "opus";
    details.sender = contact;
    auto item = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock(), details);
    // One packet of length 0 goes first, then the audio in pieces of at most kPacketMs: 150000 ms
    // gives 60000, 60000 and 30000. The std::min in the step keeps the unsigned remainder from
    // wrapping below 0; a duration of 0 adds no piece.
    IncomingVoicePackets packets{Packet(0x11, 8, 0), {}};
    for (std::uint32_t left = durationMs; left > 0; left -= std::min(left, kPacketMs)) {
        packets.packets.push_back(Packet(0x22, 20, std::min(left, kPacketMs)));
    }
    item->TakeFinalPackets(packets);
    return item;
}

void StoreFixture::Store(CHistoryItemsStorgeSqlite& store, const std::shared_ptr<CHistoryItem>& item) {
    store.AddItem(item);
    // The payload goes in by a second call, after AddItem has made the item known to the store.
    if (item->IsAudio()) {
        EXPECT_TRUE(store.UpdateItem(item, nullptr));
    }
}

std::vector<Row> StoreFixture::FileRows(const std::string& sql) const {
    sqlite3* connection = nullptr;
    // Read-only, so that looking at the file cannot change or create it.
    EXPECT_EQ(sqlite3_open_v2(DatabaseFile().c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<Row> rows = Rows(connection, sql);
    sqlite3_close(connection);
    return rows;
}

std::vector<std::string> StoreFixture::FileColumn(const std::string& sql) const {
    std::vector<std::string> values;
    for (const Row& row : FileRows(sql)) {
        // Keeps the first column with its tag, as in "T:kept"; further columns are dropped.
        values.push_back(row.at(0));
    }
    return values;
}

std::vector<std::string> StoreFixture::TrackedActions() const {
    std::vector<std::string> actions;
    const std::vector<std::string> journal = m_client.Journal();
    // The position in the journal is also the index for ArgsAt, so the loop starts at the mark
    // instead of copying the tail. An event's action is its second argument, an exception's text
    // its first.
    for (std::size_t position = m_journalMark; position < journal.size(); ++position) {
        if (journal[position] == "TrackEvent") {
            actions.push_back(std::get<1>(m_client.ArgsAt<std::string, std::string, std::string, int>(position)));
        } else if (journal[position] == "TrackException") {
            actions.push_back(std::get<0>(m_client.ArgsAt<std::string, bool>(position)));
        }
    }
    return actions;
}

std::size_t StoreFixture::Failures() {
    std::size_t count = 0;
    for (const auto& entry : m_client.Log().Entries()) {
        // Counts the entries of level 2 in the whole log; MarkJournal has no effect here.
        count += entry.level == 2 ? 1 : 0;
    }
    return count;
}

}  // namespace history_test
