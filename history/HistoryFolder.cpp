#include "history/HistoryFolder.h"

#include "foundation/CLogger.h"
#include "platform/ipc/Paths.h"
#include "platform/system/Files.h"

namespace {

// The files SQLite may keep beside a database, named after it.
constexpr const char* kDatabaseSideFiles[] = {"-journal", "-wal", "-shm"};

plat::UniqueFd OpenFolder(const std::filesystem::path& path, CLogger* logger) {
    plat::CreatePrivateFolder(path);
    plat::UniqueFd folder = plat::OpenPrivateFolder(path);
    if (!folder.IsValid()) {
        LogTag(logger, kLogTagHistory, kLogError,
               L"History: the history folder %s is missing or not this user's alone (mode 0700); the history is "
               L"kept in memory only",
               path.wstring());
    }
    return folder;
}

}  // namespace

HistoryFolder::HistoryFolder(std::filesystem::path path, CLogger* logger)
    : m_path(std::move(path)), m_folder(OpenFolder(m_path, logger)) {}

std::string HistoryFolder::DatabasePath(const std::string& name) const {
    return IsOpen() ? plat::PathInFolder(Descriptor(), name) : std::string();
}

bool HistoryFolder::HoldsFile(const std::string& name) const {
    return IsOpen() && plat::GetFolderEntryAt(Descriptor(), name) == plat::FolderEntry::File;
}

std::string HistoryFolder::CreateUniqueFile(const std::string& prefix) const {
    std::string name;
    const plat::UniqueFd file(IsOpen() ? plat::CreateUniqueFileAt(Descriptor(), prefix, name) : -1);
    return file.IsValid() ? name : std::string();
}

bool HistoryFolder::RemoveFile(const std::string& name) const {
    return IsOpen() && plat::RemoveFileAt(Descriptor(), name);
}

bool HistoryFolder::RemoveSideFiles(const std::string& name) const {
    for (const char* suffix : kDatabaseSideFiles) {
        std::string sideFile(name);
        if (!RemoveFile(sideFile.append(suffix))) {
            return false;
        }
    }
    return true;
}

// The side files go first: a database file left behind is better than a new database beside an old journal.
bool HistoryFolder::RemoveDatabaseFiles(const std::string& name) const {
    return RemoveSideFiles(name) && RemoveFile(name);
}

bool HistoryFolder::ReplaceFile(const std::string& from, const std::string& to) const {
    return IsOpen() && plat::ReplaceFileAt(Descriptor(), from, to);
}

// The side files move first, so that a journal never stays beside a database that is no longer its own; one that
// cannot move is left, and the database file keeps its name with it.
std::string HistoryFolder::SetAsideDatabaseFiles(const std::string& name) const {
    const std::string kept = CreateUniqueFile(name + ".damaged");
    if (kept.empty()) {
        return kept;
    }
    for (const char* suffix : kDatabaseSideFiles) {
        const std::string sideFile = name + suffix;
        if (HoldsFile(sideFile) && !ReplaceFile(sideFile, kept + suffix)) {
            RemoveFile(kept);
            return std::string();
        }
    }
    if (!ReplaceFile(name, kept)) {
        RemoveFile(kept);
        return std::string();
    }
    return kept;
}

bool HistoryFolder::GetFileTime(const std::string& name, std::int64_t* seconds) const {
    return IsOpen() && plat::GetFileTimeAt(Descriptor(), name, seconds);
}
