/*
 * Tests whether a user's database is free by connecting to it as the store does and running an
 * integrity check. The connection is local to the test and closes on return.
 */
#include "history/DatabaseProbe.h"

#include "foundation/ClientLog.h"
#include "history/HistoryDatabaseFiles.h"
#include "history/HistoryFolder.h"
#include "history/HistoryUserName.h"
#include "history/IntegrityCheck.h"
#include "history/RecoveryLadder.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteException.h"

namespace history {

std::string DatabaseFileName(const std::wstring& userName) {
    return FileUserName(userName) + "_db";
}

bool IsDatabaseAccessible(CClient* client, const std::filesystem::path& folder, const std::wstring& userName) {
    const HistoryFolder opened(folder, foundation::ClientLogger(client));
    const HistoryDatabaseFiles files(opened, client);
    try {
        const auto database = files.Connect(DatabaseFileName(userName));
        files.SetLockingMode(*database);
        // Only the locked code counts as inaccessible: a damaged file that can be read gives true.
        // A failure to connect, such as a folder that is not open, gives false below.
        return CheckIntegrity(*database).code != RecoveryLadder::kLockedCode;
    } catch (const Kompex::SQLiteException&) {
        return false;
    }
}

}  // namespace history
