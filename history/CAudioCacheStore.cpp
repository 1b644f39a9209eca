/*
 * Keeps voice payloads by history id in two places: a bounded map in memory and one file per id.
 * `Put` fills the map and then the file; `Get` asks the map first and falls back to the file.
 * Reads, writes and deletes take their name from `CheckedFileName`, where an empty name means a
 * refused id and ends the file part. The lock guards the map, the key queue, the count and the
 * write switch, and is released before payload files are touched.
 */
#include "history/CAudioCacheStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"
#include "history/HistoryIdText.h"
#include "platform/system/Files.h"

namespace {

constexpr char kFatFileSystem[] = "FAT";
constexpr std::size_t kPrefixStart = 6;
constexpr std::size_t kPrefixLength = 2;
constexpr char kPayloadExtension[] = ".aud";

// A unique_ptr does not call its deleter for null, so a failed open needs no test here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

AudioPayload ReadPayloadFile(int folder, const std::string& name) {
    std::unique_ptr<std::FILE, FileCloser> file(plat::OpenPrivateFileAt(folder, name, "rb"));
    struct stat info {};
    // The size comes from the open file, not from its name, so it belongs to the file that is
    // read. An empty file, or one whose size does not fit 32 bits, gives an empty payload.
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || info.st_size <= 0 || info.st_size > UINT32_MAX) {
        return {};
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(info.st_size));
    // A short read drops everything, so a caller never gets a payload cut off in the middle.
    if (std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
        return {};
    }
    return AudioPayload{std::move(bytes), static_cast<std::uint32_t>(info.st_size)};
}

// Whether the folder holds a plain file of that name (links not followed).
bool HoldsPlainFile(int folder, const std::string& name) {
    struct stat info {};
    return folder >= 0 && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

bool NeedsPayloadSubfolders(const std::filesystem::path& folder, const FileSystemQuery& query) {
    std::filesystem::path existing = folder;
    std::error_code error;
    // A folder not made yet has no file system to ask about, so the walk goes up: with only /home
    // present, /home/a/b is asked about as /home. It ends at the root or at an empty path, and the
    // error code keeps `exists` from throwing.
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    std::string name;
    return query(existing, &name) && name == kFatFileSystem;
}

// Members are initialised in the order of their declaration, so m_folder must stay declared before
// m_namePrefix, which needs its path. The file system is asked once, here.
CAudioCacheStore::CAudioCacheStore(std::size_t capacity, std::filesystem::path folder, bool writeFiles, CLogger* logger,
                                   const FileSystemQuery& query)
    : m_capacity(capacity),
      m_folder(std::move(folder), logger),
      m_namePrefix(NeedsPayloadSubfolders(m_folder.Path(), query)),
      m_logger(logger),
      m_writeFiles(writeFiles) {}

void CAudioCacheStore::Put(const std::string& historyId, const AudioPayload& payload, bool force) {
    if (!force) {
        Remember(historyId, payload);
        if (!WriteFiles()) {
            return;
        }
    }
    const std::string name = CheckedFileName(historyId, L"write");
    const int folder = name.empty() ? -1 : m_folder.Open(true);
    if (folder < 0) {
        return;
    }
    // A payload without bytes writes an empty file, which `Get` later reads as an empty payload.
    const auto* bytes = payload.bytes ? reinterpret_cast<const char*>(payload.bytes->data()) : "";
    // The smaller of the two sizes keeps the view inside the buffer when the stated size is
    // larger.
    const std::size_t size = payload.bytes ? std::min<std::size_t>(payload.size, payload.bytes->size()) : 0;
    plat::WriteFileAtomicallyAt(folder, name, std::string_view(bytes, size));
}

void CAudioCacheStore::Remember(const std::string& historyId, const AudioPayload& payload) {
    THREAD_MISC::CGuard guard(m_lock);
    m_keys.push_back(historyId);
    m_payloads[historyId] = payload;
    ++m_count;
    // Drops the oldest put first: with a capacity of 2, puts of a, b and c leave b and c. A `Get`
    // does not renew an entry, and a capacity of 0 keeps nothing.
    while (m_count > m_capacity) {
        m_payloads.erase(m_keys.front());
        m_keys.pop_front();
        --m_count;
    }
}

bool CAudioCacheStore::WriteFiles() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_writeFiles;
}

AudioPayload CAudioCacheStore::Get(const std::string& historyId) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        const auto found = m_payloads.find(historyId);
        if (found != m_payloads.end()) {
            // The copy is made under the lock, so another thread cannot evict the entry meanwhile;
            // the bytes themselves are shared.
            return found->second;
        }
    }
    const std::string name = CheckedFileName(historyId, L"read");
    const int folder = name.empty() ? -1 : m_folder.Open(false);
    return folder < 0 ? AudioPayload{} : ReadPayloadFile(folder, name);
}

void CAudioCacheStore::DeletePayloadFile(const std::string& historyId) {
    const std::string name = CheckedFileName(historyId, L"delete");
    if (const int folder = name.empty() ? -1 : m_folder.Open(false); folder >= 0) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

void CAudioCacheStore::SetWriteFiles(bool writeFiles) {
    THREAD_MISC::CGuard guard(m_lock);
    m_writeFiles = writeFiles;
}

std::filesystem::path CAudioCacheStore::PayloadFilePath(const std::string& historyId) const {
    const std::string name = PayloadFileName(historyId);
    return name.empty() ? std::filesystem::path() : m_folder.Path() / name;
}

std::string CAudioCacheStore::PayloadFileName(const std::string& historyId) const {
    if (!history::IsSafeHistoryId(historyId)) {
        return {};
    }
    std::string name = historyId + kPayloadExtension;
    if (m_namePrefix) {
        const std::string prefix = historyId.substr(kPrefixStart, kPrefixLength);
        // The prefix goes right before the name with no separator: "abcdefgh12" becomes
        // "ghabcdefgh12.aud" in the same folder. It is left off when an entry named like the
        // prefix exists that is not a directory; a folder that cannot be opened counts as having
        // none.
        if (!HoldsPlainFile(m_folder.Open(false), prefix)) {
            name.insert(0, prefix);
        }
    }
    return name;
}

std::string CAudioCacheStore::CheckedFileName(const std::string& historyId, const wchar_t* operation) const {
    std::string name = PayloadFileName(historyId);
    if (name.empty()) {
        // The id itself stays out of the log: it may hold control characters.
        LogTag(m_logger, kLogTagHistory, kLogError,
               L"History: refused to %s the payload of an id of %u characters that cannot name a file", operation,
               historyId.size());
    }
    return name;
}
