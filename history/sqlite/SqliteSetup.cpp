#include "history/sqlite/SqliteSetup.h"

#include <sqlite3.h>

#include <mutex>

#include "history/sqlite/SQLiteDatabase.h"

namespace {
std::mutex g_configureMutex;
bool g_serializedConfigured = false;  // guarded by g_configureMutex
}  // namespace

int history::ConfigureSqliteSerializedMode() {
    std::lock_guard lock(g_configureMutex);
    if (g_serializedConfigured) {
        return SQLITE_OK;
    }
    const int result = sqlite3_config(SQLITE_CONFIG_SERIALIZED);
    g_serializedConfigured = result == SQLITE_OK;
    return result;
}

void history::ForgetSqliteSerializedMode() {
    std::lock_guard lock(g_configureMutex);
    g_serializedConfigured = false;
}

int history::EnableSqliteDefensiveMode(Kompex::SQLiteDatabase& database) {
    if (!database.GetHandle()) {
        return SQLITE_MISUSE;
    }
    return sqlite3_db_config(database.GetHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

int history::BackupSqliteDatabase(Kompex::SQLiteDatabase& source, Kompex::SQLiteDatabase& destination) {
    if (!source.GetHandle() || !destination.GetHandle()) {
        return SQLITE_MISUSE;
    }
    sqlite3_backup* backup = sqlite3_backup_init(destination.GetHandle(), "main", source.GetHandle(), "main");
    if (!backup) {
        return sqlite3_extended_errcode(destination.GetHandle());
    }
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return step == SQLITE_OK || step == SQLITE_DONE ? finish : step;
}
