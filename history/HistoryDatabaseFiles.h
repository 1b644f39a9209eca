#pragma once

#include <memory>
#include <string>

class CClient;
class CLogger;
class HistoryFolder;

namespace Kompex {
class SQLiteDatabase;
}

// What opening a database file gave: the connection (none when the file could not be opened), whether its
// integrity check said "ok", and otherwise the text and result code the user is asked about.
struct OpenedDatabase {
    std::unique_ptr<Kompex::SQLiteDatabase> database;
    bool sound = false;
    std::wstring info;
    int code = 0;
};

// The database files of one user's history folder: how every connection to them is opened and configured, and how
// one database is copied whole into another file. Failures are logged with the tag "HISTORY". Any thread.
class HistoryDatabaseFiles {
public:
    // `client` gives the logger and the locking-mode setting, read at each use.
    HistoryDatabaseFiles(const HistoryFolder& folder, CClient* client);

    // A connection to the file `name` (made when missing) read-write with the full mutex, through the folder's
    // descriptor. Throws the wrapper's exception; a folder that is not open fails as a file that cannot be opened.
    std::unique_ptr<Kompex::SQLiteDatabase> Connect(const std::string& name) const;
    // Connects, turns on defensive mode, sets the locking mode and runs the integrity check. A file that cannot
    // be opened gives code 26 and "Local storage unavailable"; a check that fails gives its code (5 when another
    // process holds the file locked).
    OpenedDatabase Open(const std::string& name) const;
    // Exclusive or normal locking as the settings say, taking hold at once. Every connection to a file gets it.
    void SetLockingMode(Kompex::SQLiteDatabase& database) const;
    // Whether the source of a copy has just passed the integrity check. The copy is page for page, so the copy of
    // a source found sound is sound, and checking it again would only read the whole file once more (seconds on
    // a large history, at every start).
    enum class SourceCheck { Unchecked, JustChecked };

    // Copies `source` whole into the file `name` with the online backup interface, without ever leaving `name`
    // half written: the pages go into a new file beside it, which replaces `name` (by rename) only when the copy
    // succeeded and, from an unchecked source, passes the integrity check; otherwise the new file goes and `name`
    // stays as it was. The copy is one self-contained file (no write-ahead file). Gives 0 or the failing step's
    // result code.
    int CopyInto(Kompex::SQLiteDatabase& source, const std::string& name, SourceCheck sourceCheck) const;
    // The same from the database file `sourceName`.
    int CopyFileInto(const std::string& sourceName, const std::string& name) const;

private:
    int CopyIntoNewFile(Kompex::SQLiteDatabase& source, const std::string& copyName, SourceCheck sourceCheck) const;

    const HistoryFolder& m_folder;
    CClient* m_client;
    CLogger* m_logger;
};
