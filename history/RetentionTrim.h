#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CAudioCacheStore;
class CLogger;

namespace Kompex {
class SQLiteDatabase;
class SQLiteStatement;
}  // namespace Kompex

// Keeps each contact's stored voice within the retention: a contact whose voice adds up to more than the limit (the
// retention's hours plus one minute) loses its oldest voice items, with every other item of the contact up to the
// same time, until it is back at or below the limit. Rows and payload files go together: the payload files of
// every voice row a trim deletes are deleted after the rows, and a row whose walk has been counted goes even when
// the budget runs out before the limit is reached, so that the next trim goes on where this one stopped.
class RetentionTrim {
public:
    RetentionTrim(Kompex::SQLiteDatabase& database, CLogger* logger, CAudioCacheStore& payloads,
                  std::uint32_t retentionHours);

    // With a budget, each voice row taken uses one unit, shared by all contacts; without one there is no end.
    // Gives whether any row was deleted.
    bool Run(std::optional<std::size_t> budget);

private:
    // The contacts at or above the limit, largest first, with their voice in milliseconds.
    std::vector<std::pair<std::string, double>> ContactsOverLimit() const;
    // The time up to which the contact's rows go; none when no row was taken.
    std::optional<std::int64_t> FindCutOff(const std::string& contactId, double totalMs,
                                           std::optional<std::size_t>& budget) const;
    bool VoiceIdsUpTo(const std::string& contactId, std::int64_t cutOff, std::vector<std::string>& ids) const;
    bool DeleteUpTo(Kompex::SQLiteStatement& deletion, const std::string& contactId, std::int64_t cutOff) const;

    Kompex::SQLiteDatabase& m_database;
    CLogger* m_logger;
    CAudioCacheStore& m_payloads;
    double m_limitMs;
};
