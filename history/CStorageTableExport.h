#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CLogger;

namespace Kompex {
class SQLiteDatabase;
class SQLiteStatement;
}  // namespace Kompex

// Moves the voice payloads out of the `Storage` table of older databases, page by page, and drops the table.
// Runs on the thread that opens the database, which it has to itself meanwhile.
class CStorageTableExport {
public:
    // Receives a copy of each payload of more than 0 bytes with its `HistoryId`.
    using PayloadWriter = std::function<void(const std::string& historyId, const std::vector<std::uint8_t>& payload)>;

    explicit CStorageTableExport(CLogger* logger);

    // When the table holds payloads (a database of the old format), entries that claim a voice length without a
    // stored payload get length 0; an empty table is a new database's, whose items keep their lengths. Then every
    // payload goes to `writePayload` and the table is dropped. A page that fails to read keeps the table, so that
    // no payload is lost and the next open tries again. Gives whether the table was dropped.
    bool Run(Kompex::SQLiteDatabase& database, const PayloadWriter& writePayload) const;

private:
    bool HoldsPayloads(Kompex::SQLiteDatabase& database) const;
    void ClearDurationsWithoutPayload(Kompex::SQLiteDatabase& database) const;
    bool ExportPages(Kompex::SQLiteDatabase& database, const PayloadWriter& writePayload) const;
    static void ExportRow(const Kompex::SQLiteStatement& page, const std::string& historyId,
                          const PayloadWriter& writePayload);
    bool DropTable(Kompex::SQLiteDatabase& database) const;

    CLogger* m_logger;
};
