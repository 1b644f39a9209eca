#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "foundation/CLock.h"
#include "history/AudioPayload.h"
#include "history/PayloadFolder.h"

class CLogger;

// The file-system query behind NeedsPayloadSubfolders: the name of the file system that holds a path, or false.
using FileSystemQuery = std::function<bool(const std::filesystem::path& path, std::string* name)>;

// Whether payload file names in `folder` begin with two characters of their id: on FAT volumes, which slow down
// with many files of similar names. Asks about the nearest existing folder of the path; false when that fails.
bool NeedsPayloadSubfolders(const std::filesystem::path& folder, const FileSystemQuery& query);

// The voice payloads of one user's history: one file per item in the user's payload folder (mode 0700, files
// 0600, used through the folder's descriptor: PayloadFolder), with the most recent puts also held in memory.
// Called from the history worker, the user interface and the store's maintenance; the lock covers the memory part
// and is never held while a file is read.
class CAudioCacheStore {
public:
    static constexpr std::size_t kDefaultCapacity = 100;

    CAudioCacheStore(std::size_t capacity, std::filesystem::path folder, bool writeFiles, CLogger* logger,
                     const FileSystemQuery& query);

    // Keeps the payload in memory (unless `force`) and writes its file (when writing files is on, or with `force`),
    // replacing an older file whole.
    void Put(const std::string& historyId, const AudioPayload& payload, bool force);
    // From memory, else read from its file without keeping it; empty with size 0 when there is neither.
    AudioPayload Get(const std::string& historyId);
    // A missing file is no failure; a payload held in memory stays.
    void DeletePayloadFile(const std::string& historyId);
    void SetWriteFiles(bool writeFiles);
    // Empty for an id that cannot name a file safely (IsSafeHistoryId).
    std::filesystem::path PayloadFilePath(const std::string& historyId) const;

private:
    void Remember(const std::string& historyId, const AudioPayload& payload);
    bool WriteFiles() const;
    // The name of the file of `historyId` in the folder, empty for an id that cannot name a file.
    std::string PayloadFileName(const std::string& historyId) const;
    // The same, with a log line when the id is refused.
    std::string CheckedFileName(const std::string& historyId, const wchar_t* operation) const;

    const std::size_t m_capacity;
    const PayloadFolder m_folder;
    const bool m_namePrefix;
    CLogger* m_logger;
    mutable THREAD_MISC::CLock m_lock;
    std::deque<std::string> m_keys;
    std::map<std::string, AudioPayload> m_payloads;
    std::size_t m_count = 0;
    bool m_writeFiles;
};
