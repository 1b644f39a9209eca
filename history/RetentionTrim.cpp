/*
 * Trims stored history for each contact whose summed durations reach the limit. Run lists those
 * contacts, finds a cut-off time for each by walking its oldest rows with a duration, notes the
 * ids of the payload files up to that time, deletes the rows and then the files. The budget is one
 * counter that FindCutOff lowers through a reference, so contacts later in the list get only what
 * earlier ones left.
 */
#include "history/RetentionTrim.h"

#include "foundation/vocabulary/TextConvert.h"
#include "history/CAudioCacheStore.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

constexpr double kHourMs = 3600000.0;
// A retention of 24 hours gives a limit of 24 * 3600000 + 60000 = 86460000 ms.
constexpr double kGraceMs = 60000.0;

}  // namespace

RetentionTrim::RetentionTrim(Kompex::SQLiteDatabase& database, CLogger* logger, CAudioCacheStore& payloads,
                             std::uint32_t retentionHours)
    : m_database(database), m_logger(logger), m_payloads(payloads), m_limitMs(retentionHours * kHourMs + kGraceMs) {}

bool RetentionTrim::Run(std::optional<std::size_t> budget) {
    const auto contacts = ContactsOverLimit();
    if (contacts.empty()) {
        return false;
    }
    Kompex::SQLiteStatement deletion(&m_database);
    try {
        deletion.Prepare("DELETE FROM Entries WHERE ContactId=@cntId AND Timestamp<=@ts");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't prepare deletion request; RC %d, Info: %s", error);
        return false;
    }
    bool deleted = false;
    for (const auto& [contactId, totalMs] : contacts) {
        const auto cutOff = FindCutOff(contactId, totalMs, budget);
        std::vector<std::string> voiceIds;
        // The ids are read before the delete because the rows holding them are gone afterwards. A
        // failure at either step skips this contact, keeps its files and goes on with the next.
        if (!cutOff || !VoiceIdsUpTo(contactId, *cutOff, voiceIds) || !DeleteUpTo(deletion, contactId, *cutOff)) {
            continue;
        }
        deleted = true;
        for (const std::string& historyId : voiceIds) {
            m_payloads.DeletePayloadFile(historyId);
        }
    }
    return deleted;
}

std::vector<std::pair<std::string, double>> RetentionTrim::ContactsOverLimit() const {
    std::vector<std::pair<std::string, double>> contacts;
    try {
        Kompex::SQLiteStatement totals(&m_database);
        totals.Prepare("SELECT ContactId, TOTAL(Duration) AS tmp FROM Entries GROUP BY ContactId ORDER BY tmp DESC");
        // The descending order lets the walk stop at the first contact below the limit. One
        // exactly at the limit is listed, but FindCutOff's strict comparison then takes nothing
        // from it.
        while (totals.FetchRow() && totals.GetColumnDouble(1) >= m_limitMs) {
            contacts.emplace_back(totals.GetColumnString(0), totals.GetColumnDouble(1));
        }
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't calc durations; RC %d, Info: %s", error);
    }
    return contacts;
}

std::optional<std::int64_t> RetentionTrim::FindCutOff(const std::string& contactId, double totalMs,
                                                      std::optional<std::size_t>& budget) const {
    std::optional<std::int64_t> cutOff;
    try {
        Kompex::SQLiteStatement rows(&m_database);
        rows.Prepare(
            "SELECT Duration,Timestamp FROM Entries WHERE ContactId=@cid AND Duration>0 ORDER BY Timestamp ASC");
        rows.BindText(1, contactId);
        // With a limit of 3660000, a total of 3700000 and oldest rows of 30000 and 20000, the
        // total falls to 3670000, then 3650000, and the second row's time is the cut-off. A budget
        // of 1 would stop at the first row's time.
        while (totalMs > m_limitMs && (!budget || *budget > 0) && rows.FetchRow()) {
            if (budget) {
                --*budget;
            }
            totalMs -= rows.GetColumnDouble(0);
            cutOff = rows.GetColumnInt64(1);
        }
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't get fetch oldest history items(%s); RC %d, Info: %s", error,
                                Utf8ToWide(contactId));
    }
    // After an error the cut-off of the rows counted so far still stands, so the trim can make
    // partial progress.
    return cutOff;
}

bool RetentionTrim::VoiceIdsUpTo(const std::string& contactId, std::int64_t cutOff,
                                 std::vector<std::string>& ids) const {
    try {
        Kompex::SQLiteStatement rows(&m_database);
        // The contact and time conditions match those of the deletion, so the ids belong to rows
        // it is about to remove.
        rows.Prepare("SELECT HistoryId FROM Entries WHERE ContactId=@cid AND Timestamp<=@ts AND Type IN (1,2)");
        rows.BindText(1, contactId);
        rows.BindInteger64(2, cutOff);
        while (rows.FetchRow()) {
            ids.push_back(rows.GetColumnString(0));
        }
        return true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't get fetch oldest history items(%s); RC %d, Info: %s", error,
                                Utf8ToWide(contactId));
        return false;
    }
}

bool RetentionTrim::DeleteUpTo(Kompex::SQLiteStatement& deletion, const std::string& contactId,
                               std::int64_t cutOff) const {
    bool deleted = false;
    try {
        deletion.BindText(1, contactId);
        deletion.BindInteger64(2, cutOff);
        deletion.Step();
        deleted = true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't drop extra history items; RC %d, Info: %s", error);
    }
    // Runs after a failed step too, since the next contact binds to the same statement; an error
    // here leaves the result unchanged.
    try {
        deletion.ClearBoundValues();
        deletion.ResetStatement();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't clean up drop extra history items request; RC %d, Info: %s",
                                error);
    }
    return deleted;
}
