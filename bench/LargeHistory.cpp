/*
 * Makes a temporary folder and, on first request, fills a history database in it with generated
 * items. Later calls return the same path without writing again. Everything about an item follows
 * from its index, so callers can work out which rows a query must return.
 */
#include "bench/LargeHistory.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>

#include "contacts/CItem.h"
#include "history/CHistorySchema.h"
#include "history/sqlite/SQLiteDatabase.h"

namespace bench {

namespace {

constexpr std::int64_t kFirstTime = 1700000000;

}  // namespace

BenchFolder::BenchFolder() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "talvik-history-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data())) {
        m_path = pattern;
    }
}

BenchFolder::~BenchFolder() {
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, error);
}

// A static object that calls this in its constructor is destroyed before the folder, so its files
// are still there while it closes.
BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

void Exec(sqlite3* connection, const char* sql) {
    if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(connection));
    }
}

std::string ContactKey(int contact) {
    return BUDDY_::CItem::MakeBuddyKey(L"contact" + std::to_wstring(contact));
}

std::filesystem::path LargeFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path = Folder().Path("large");
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        Kompex::SQLiteDatabase database((path / kDatabase).string(), kFileFlags);
        CHistorySchema(nullptr, 0).CreateSchema(database);
        sqlite3* handle = database.GetHandle();
        // One transaction spans all the inserts; otherwise SQLite would commit each row on its
        // own.
        Exec(handle, "DROP TABLE Storage; BEGIN;");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(handle,
                           "INSERT INTO Entries (Type,HistoryId,Read,Timestamp,Incoming,RecentId,Channel,ContactSingle,"
                           "Contact,ContactDisplayName,ContactId,Message,DeliveryStatus) VALUES "
                           "(7,?1,1,?2,?3,?4,0,1,?5,?6,?4,?7,16)",
                           -1, &insert, nullptr);
        // Holds 32 hexadecimal digits and the terminating zero: index 255 gives thirty zeros and
        // ff.
        char id[33];
        for (int index = 0; index < kLargeItems; ++index) {
            // Index 1007 belongs to contact 7 and is stamped 1700001007. Neighbouring items of a
            // contact are thus 1 000 seconds apart, and no two items share a time.
            const int contact = index % kContacts;
            std::snprintf(id, sizeof id, "%032x", index);
            const std::string name = "contact" + std::to_string(contact);
            const std::string key = ContactKey(contact);
            const std::string message = "message number " + std::to_string(index) + " of the large history";
            sqlite3_bind_text(insert, 1, id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, kFirstTime + index);
            sqlite3_bind_int(insert, 3, index % 3 == 0 ? 1 : 0);
            sqlite3_bind_text(insert, 4, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, message.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A stepped statement must be reset before it can be bound and run again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec(handle, "COMMIT;");
        return path;
    }();
    return folder;
}

}  // namespace bench
