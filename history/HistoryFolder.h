#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/kernel/UniqueFd.h"

class CLogger;

// The folder of one user's history files (the database, its backup and temporary copies, the payload folder),
// opened once as a descriptor: every file in it is made, opened, renamed and removed through that descriptor, and
// SQLite reaches its files through it too (DatabasePath), never again by the folder's path. The folder must be this
// user's alone; one that is not is refused with a log line, and then no file of the history is touched. Any
// thread may call it.
class HistoryFolder {
public:
    // Makes the folder with mode 0700 (and its missing parents) and opens it.
    HistoryFolder(std::filesystem::path path, CLogger* logger);

    bool IsOpen() const { return m_folder.IsValid(); }
    int Descriptor() const { return m_folder.Get(); }
    // For log lines.
    const std::filesystem::path& Path() const { return m_path; }

    // The name under which SQLite opens the file `name` of the folder (with history::FolderVfsName); empty while
    // the folder is not open.
    std::string DatabasePath(const std::string& name) const;
    // Whether the folder holds a plain file of that name.
    bool HoldsFile(const std::string& name) const;
    // A new empty file (mode 0600) whose name begins with `prefix`; its name, empty on failure.
    std::string CreateUniqueFile(const std::string& prefix) const;
    bool RemoveFile(const std::string& name) const;
    // The journal, write-ahead and shared-memory files SQLite keeps beside the database file `name`, so that no
    // journal of an old database is ever applied to a new one of that name. True when all are gone.
    bool RemoveSideFiles(const std::string& name) const;
    // The database file `name` with its side files. True when all are gone; a side file that stays keeps the
    // database file too.
    bool RemoveDatabaseFiles(const std::string& name) const;
    bool ReplaceFile(const std::string& from, const std::string& to) const;
    // Moves the database file `name` and its side files to a new unique name beginning with `name` and ".damaged",
    // the side files after it as SQLite names them. The new name, empty when the database file could not be moved.
    std::string SetAsideDatabaseFiles(const std::string& name) const;
    // Seconds since 1970 of the later of the file's creation and last write; false without the file.
    bool GetFileTime(const std::string& name, std::int64_t* seconds) const;

private:
    std::filesystem::path m_path;
    plat::UniqueFd m_folder;
};
