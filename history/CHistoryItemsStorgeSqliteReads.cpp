/*
 * Answers the store's read requests: searches, pages of a contact, recents, single items and audio
 * payloads. Most methods pick one of the SQL texts below and hand it to ReadItems with a binder;
 * ReadItems opens the current database, prepares, binds and collects the rows, and FindFirst takes
 * the first of them. Parameters are bound by number, so the order in which names first appear in a
 * text must match its binder. SQL errors are logged and look to the caller like nothing found.
 */
#include <algorithm>

#include "contacts/CItem.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CCachedHistoryItems.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CRecentItem.h"
#include "history/CStorageAccess.h"
#include "history/HistoryTime.h"
#include "history/ItemQuery.h"
#include "history/LikePattern.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

// The repeated @pat is a single parameter in SQLite, so the binder sets it once. The outer
// parentheses keep the ORs together when SearchImagesSql puts an AND in front.
constexpr char kMatchesText[] =
    "(Contact LIKE @pat ESCAPE '\\' OR ContactDisplayName LIKE @pat ESCAPE '\\' OR Message LIKE @pat ESCAPE '\\' OR "
    "AuthorInChannel LIKE @pat ESCAPE '\\' OR AuthorInChannelDisplayName LIKE @pat ESCAPE '\\')";
// A contact's pages follow the order of time and then of storing (the row), so that the items of one second keep
// their places from one page to the next.
constexpr char kContactPage[] =
    "SELECT * FROM Entries WHERE rowid IN (SELECT rowid FROM Entries WHERE ContactId=@cid ORDER BY Timestamp DESC, "
    "rowid DESC LIMIT @lim) ORDER BY Timestamp ASC, rowid ASC";
// The form of the contact page without a limit: it has no @lim, so just one parameter is bound.
constexpr char kContactItems[] = "SELECT * FROM Entries WHERE ContactId=@cid ORDER BY Timestamp ASC, rowid ASC";
// Strictly before @ts, while kContactItemsFrom starts at @ts itself; together they cover a
// contact's items without a gap or an overlap.
constexpr char kContactPageBefore[] =
    "SELECT * FROM Entries WHERE rowid IN (SELECT rowid FROM Entries WHERE ContactId=@cid AND Timestamp<@ts ORDER BY "
    "Timestamp DESC, rowid DESC LIMIT @lim) ORDER BY Timestamp ASC, rowid ASC";
// An id no row holds leaves the second's comparison unknown: the items before the second.
constexpr char kContactPageBeforeItem[] =
    "SELECT * FROM Entries WHERE rowid IN (SELECT rowid FROM Entries WHERE ContactId=@cid AND (Timestamp<@ts OR "
    "(Timestamp=@ts AND rowid<(SELECT rowid FROM Entries WHERE HistoryId=@hid))) ORDER BY Timestamp DESC, rowid DESC "
    "LIMIT @lim) ORDER BY Timestamp ASC, rowid ASC";
constexpr char kContactItemsFrom[] =
    "SELECT * FROM Entries WHERE ContactId=@cid AND Timestamp>=@ts ORDER BY Timestamp ASC, rowid ASC";
constexpr char kContactImages[] = "SELECT * FROM Entries WHERE Type=4 AND ContactId=@cid ORDER BY Timestamp ASC";
constexpr char kByEmergencyId[] = "SELECT * FROM Entries WHERE EmergencyId=@emid";
// The rows come back in no promised order, as the outer SELECT sets none. The users of this list
// cope with that: GetRecents offers the items one by one and NewestTime looks through all of them.
constexpr char kRecentsItems[] =
    "SELECT * FROM Entries WHERE HistoryId IN (SELECT HistoryId FROM Recents ORDER BY Timestamp DESC)";
constexpr char kByHistoryId[] = "SELECT * FROM Entries WHERE HistoryId=@hid";
constexpr char kLastOfKind[] =
    "SELECT * FROM Entries WHERE ContactId=@cid AND Incoming=@inc AND Type=@typ ORDER BY Timestamp DESC LIMIT 1";
constexpr char kByServerId[] =
    "SELECT * FROM Entries WHERE ContactId=@cid AND Incoming=@inc AND UniqueServerId=@unsid ORDER BY Timestamp DESC "
    "LIMIT 1";
constexpr char kFirstUnread[] =
    "SELECT * FROM Entries WHERE ContactId=@cid AND Incoming=1 AND Read=0 ORDER BY Timestamp ASC LIMIT 1";
// Unanswered: received after the later of the last sent item of the entry (plus the interval) and the time the
// entry was marked answered.
constexpr char kFirstUnanswered[] =
    "SELECT * FROM Entries WHERE Incoming=1 AND RecentId=@rid AND Timestamp>MAX(IFNULL((SELECT MAX(Timestamp) FROM "
    "Entries WHERE Incoming=0 AND RecentId=@rid),0)+@sec,IFNULL((SELECT Timestamp FROM AnsweredTimestamps WHERE "
    "RecentId=@rid),0)) ORDER BY Timestamp ASC LIMIT 1";
// Asks whether a row exists; LIMIT 1 ends the scan at the first one instead of counting them all.
constexpr char kAnyItem[] = "SELECT 1 FROM Entries LIMIT 1";
constexpr char kAnyItemOfContact[] = "SELECT 1 FROM Entries WHERE ContactId=@cid LIMIT 1";

// A search's items follow the order of time and then of storing, as a contact's pages do. Parameters: the pattern
// (with a text) first, then the limit (with one).
std::string SearchSql(bool withText, bool withLimit) {
    const std::string matching = withText ? std::string(" WHERE ") + kMatchesText : std::string();
    // The inner query picks the newest rows and the outer one turns them back into ascending
    // order. With rows at 10, 20 and 30 and a limit of 2, the inner one picks 30 and 20, and the
    // result is 20, 30.
    std::string sql = withLimit ? "SELECT * FROM Entries WHERE rowid IN (SELECT rowid FROM Entries" + matching +
                                      " ORDER BY Timestamp DESC, rowid DESC LIMIT @lim)"
                                : "SELECT * FROM Entries" + matching;
    return sql.append(" ORDER BY Timestamp ASC, rowid ASC");
}

std::string SearchImagesSql(bool withText) {
    std::string sql("SELECT * FROM Entries WHERE Type=4");
    if (withText) {
        sql.append(" AND ").append(kMatchesText);
    }
    return sql.append(" ORDER BY Timestamp ASC");
}

// The flags are tried in a fixed order, so the first one set wins: voice together with image gives
// an audio type. Direction matters for audio alone, and no flag at all means ChannelEvent.
int KindOf(bool incoming, bool voice, bool callAlert, bool image, bool location) {
    if (voice) {
        return static_cast<int>(incoming ? HistoryItemType::AudioIn : HistoryItemType::AudioOut);
    }
    if (callAlert) {
        return static_cast<int>(HistoryItemType::CallAlert);
    }
    if (image) {
        return static_cast<int>(HistoryItemType::Image);
    }
    return static_cast<int>(location ? HistoryItemType::Location : HistoryItemType::ChannelEvent);
}

// Keeps a huge count from turning negative in the cast, since SQLite takes a negative LIMIT as no
// limit.
std::int64_t Bounded(std::size_t count) {
    return static_cast<std::int64_t>(std::min<std::size_t>(count, INT64_MAX));
}

}  // namespace

// Adds to the caller's list without clearing it, which GetContactPageAround relies on for its two
// calls. Without access, or when preparing or binding fails, the list stays as it was.
void CHistoryItemsStorgeSqlite::ReadItems(const std::string& sql, const Binder& bind, HistoryItemList& items) {
    CStorageAccess access(m_databases);
    if (!access) {
        return;
    }
    try {
        access.Statement().Prepare(sql);
        // Binding has to follow Prepare, because the parameters belong to the prepared statement.
        bind(access.Statement());
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't get recents history item; RC %d, Info: %s", error);
        return;
    }
    history::QueryItems(access, m_logger, items);
}

// Reads all rows of the query before taking the first, so the SQL passed in should carry its own
// ORDER BY and LIMIT 1. Null means no row or a failed query.
std::shared_ptr<CHistoryItem> CHistoryItemsStorgeSqlite::FindFirst(const std::string& sql, const Binder& bind) {
    HistoryItemList items;
    ReadItems(sql, bind, items);
    return items.empty() ? nullptr : items.front();
}

void CHistoryItemsStorgeSqlite::Search(const std::wstring& text, int, HistoryItemList& items, std::size_t limit) {
    const std::string pattern = history::ContainsPattern(text);
    ReadItems(
        SearchSql(!text.empty(), limit != 0),
        [&](Kompex::SQLiteStatement& statement) {
            // The numbering shifts with the text: with one, the pattern is parameter 1 and the
            // limit 2; without one, the SQL has no @pat and the limit becomes parameter 1.
            int parameter = 1;
            if (!text.empty()) {
                statement.BindText(parameter++, pattern);
            }
            if (limit != 0) {
                statement.BindInteger64(parameter, Bounded(limit));
            }
        },
        items);
}

void CHistoryItemsStorgeSqlite::SearchImages(const std::wstring& text, int, HistoryItemList& items) {
    const std::string pattern = history::ContainsPattern(text);
    ReadItems(
        SearchImagesSql(!text.empty()),
        [&](Kompex::SQLiteStatement& statement) {
            if (!text.empty()) {
                statement.BindText(1, pattern);
            }
        },
        items);
}

void CHistoryItemsStorgeSqlite::GetContactPage(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items,
                                               std::size_t limit) {
    if (!contact) {
        return;
    }
    const std::string contactId = contact->GetKey();
    // A limit of 0 means the contact's whole history; any other value means that many of the
    // newest items, oldest first.
    ReadItems(
        limit != 0 ? kContactPage : kContactItems,
        [&](Kompex::SQLiteStatement& statement) {
            statement.BindText(1, contactId);
            if (limit != 0) {
                statement.BindInteger64(2, Bounded(limit));
            }
        },
        items);
}

// Collects up to count items before the time, then everything from that time on with no limit.
// With items at seconds 10, 20, 30 and 40, a count of 1 and the time 30, the first read adds 20
// and the second adds 30 and 40. The earlier part must be read first to keep the list ascending.
void CHistoryItemsStorgeSqlite::GetContactPageAround(const std::string& contactId, int, HistoryItemList& items,
                                                     std::size_t count, plat::FILETIME time) {
    // Converted once, so that both reads split the history at the same second.
    const std::int64_t seconds = history::FileTimeToStoredSeconds(time);
    ReadItems(
        kContactPageBefore,
        [&](Kompex::SQLiteStatement& statement) {
            statement.BindText(1, contactId);
            statement.BindInteger64(2, seconds);
            statement.BindInteger64(3, Bounded(count));
        },
        items);
    ReadItems(
        kContactItemsFrom,
        [&](Kompex::SQLiteStatement& statement) {
            statement.BindText(1, contactId);
            statement.BindInteger64(2, seconds);
        },
        items);
}

void CHistoryItemsStorgeSqlite::GetContactPageBefore(const std::string& contactId, HistoryItemList& items,
                                                     std::size_t count, plat::FILETIME time,
                                                     const std::string& beforeId) {
    // Here a count of 0 asks for nothing, unlike the limit of GetContactPage, where 0 means all.
    if (count == 0) {
        return;
    }
    ReadItems(
        beforeId.empty() ? kContactPageBefore : kContactPageBeforeItem,
        [&](Kompex::SQLiteStatement& statement) {
            statement.BindText(1, contactId);
            statement.BindInteger64(2, history::FileTimeToStoredSeconds(time));
            if (beforeId.empty()) {
                statement.BindInteger64(3, Bounded(count));
            } else {
                // In this text @hid first appears before @lim, which moves the limit from the
                // third place to the fourth.
                statement.BindText(3, beforeId);
                statement.BindInteger64(4, Bounded(count));
            }
        },
        items);
}

void CHistoryItemsStorgeSqlite::GetContactImages(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                 HistoryItemList& items) {
    if (contact) {
        const std::string contactId = contact->GetKey();
        ReadItems(
            kContactImages, [&](Kompex::SQLiteStatement& statement) { statement.BindText(1, contactId); }, items);
    }
}

void CHistoryItemsStorgeSqlite::FindByEmergencyId(const std::string& emergencyId, HistoryItemList& items) {
    ReadItems(
        kByEmergencyId, [&](Kompex::SQLiteStatement& statement) { statement.BindText(1, emergencyId); }, items);
}

// Works on the access it is given instead of opening the current database, so that maintenance can
// read the recents of either the file or the in-memory copy. An empty list may also mean that the
// query failed.
HistoryItemList CHistoryItemsStorgeSqlite::RecentsItems(CStorageAccess& access) const {
    HistoryItemList items;
    try {
        access.Statement().Prepare(kRecentsItems);
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't get recents history item; RC %d, Info: %s", error);
        return items;
    }
    history::QueryItems(access, m_logger, items);
    return items;
}

void CHistoryItemsStorgeSqlite::GetRecents(RecentsMap& recents) {
    // Cleared before the access check, so a failure leaves an empty map and not the previous
    // recents.
    recents.clear();
    CStorageAccess access(m_databases);
    if (!access) {
        return;
    }
    for (const auto& item : RecentsItems(access)) {
        // Indexing creates an empty pointer for an id seen for the first time; the first item then
        // builds the entry, and later items with the same id are offered to it.
        auto& entry = recents[item->GetRecentId()];
        if (entry) {
            entry->Offer(item);
        } else {
            entry = std::make_shared<CRecentItem>(item);
        }
    }
}

std::shared_ptr<CHistoryItem> CHistoryItemsStorgeSqlite::FindItem(const std::string& historyId) {
    CStorageAccess access(m_databases);
    if (!access) {
        return nullptr;
    }
    // The cache comes first, so an item already held there is returned as that same object and not
    // as a second one built from its row.
    if (auto live = access.HoldCache().Find(historyId)) {
        return live;
    }
    try {
        access.Statement().Prepare(kByHistoryId);
        access.Statement().BindText(1, historyId);
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't find history item; RC %d, Info: %s", error);
        return nullptr;
    }
    return history::QueryFirstItem(access, m_logger);
}

std::shared_ptr<CHistoryItem> CHistoryItemsStorgeSqlite::FindLastOfKind(const std::string& contactId, bool incoming,
                                                                        bool voice, bool callAlert, bool image,
                                                                        bool location) {
    return FindFirst(kLastOfKind, [&](Kompex::SQLiteStatement& statement) {
        statement.BindText(1, contactId);
        statement.BindFlag(2, incoming);
        // KindOf reduces the five flags to one stored type, so a call looks for a single kind even
        // when several flags are set.
        statement.BindInteger(3, KindOf(incoming, voice, callAlert, image, location));
    });
}

std::shared_ptr<CHistoryItem> CHistoryItemsStorgeSqlite::FindByServerId(const std::string& contactId,
                                                                        const std::string& serverId, bool incoming) {
    // Should several rows share the server id, the newest of them is returned.
    return FindFirst(kByServerId, [&](Kompex::SQLiteStatement& statement) {
        statement.BindText(1, contactId);
        statement.BindFlag(2, incoming);
        statement.BindText(3, serverId);
    });
}

std::shared_ptr<CHistoryItem> CHistoryItemsStorgeSqlite::FindFirstUnread(const std::string& contactId) {
    // The oldest unread incoming item, where the other two lookups by contact return the newest
    // match.
    return FindFirst(kFirstUnread, [&](Kompex::SQLiteStatement& statement) { statement.BindText(1, contactId); });
}

std::shared_ptr<CHistoryItem> CHistoryItemsStorgeSqlite::FindFirstUnanswered(const std::string& recentId,
                                                                             std::int64_t seconds) {
    // With the last sent item at 100, an interval of 30 and an answered time of 120, the bound is
    // max(130, 120) = 130: an item at 130 does not count, one at 131 does. A missing sent item or
    // answered time counts as 0.
    return FindFirst(kFirstUnanswered, [&](Kompex::SQLiteStatement& statement) {
        statement.BindText(1, recentId);
        statement.BindInteger64(2, seconds);
    });
}

// A null contact asks about the whole history. False can mean no messages, no access or a failed
// query.
bool CHistoryItemsStorgeSqlite::HasMessages(const std::shared_ptr<BUDDY_::CItem>& contact) {
    CStorageAccess access(m_databases);
    if (!access) {
        return false;
    }
    try {
        Kompex::SQLiteStatement& statement = access.Statement();
        statement.Prepare(contact ? kAnyItemOfContact : kAnyItem);
        if (contact) {
            statement.BindText(1, contact->GetKey());
        }
        return statement.FetchRow();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't check history messages for contact %s; RC %d, Info: %s", error,
                                contact ? contact->GetName() : std::wstring(L"<all>"));
        return false;
    }
}

AudioPayload CHistoryItemsStorgeSqlite::GetAudioPayload(const std::shared_ptr<CHistoryItem>& item) {
    // Looked up by history id in the payload store, under the same key the legacy import uses; the
    // database is not queried here. A null item gives an empty payload.
    return item ? m_payloads.Get(item->GetHistoryId()) : AudioPayload{};
}
