#include "history/CAudioCacheStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"
#include "history/HistoryIdText.h"
#include "platform/ipc/Paths.h"
#include "platform/system/Files.h"

namespace {

constexpr char kFatFileSystem[] = "FAT";
constexpr std::size_t kPrefixStart = 6;
constexpr std::size_t kPrefixLength = 2;
constexpr char kPayloadExtension[] = ".aud";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

AudioPayload ReadPayloadFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > UINT32_MAX) {
        return {};
    }
    std::unique_ptr<std::FILE, FileCloser> file(plat::OpenPrivateFile(path, "rb"));
    if (!file) {
        return {};
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    if (std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
        return {};
    }
    return AudioPayload{std::move(bytes), static_cast<std::uint32_t>(size)};
}

}  // namespace

bool NeedsPayloadSubfolders(const std::filesystem::path& folder, const FileSystemQuery& query) {
    std::filesystem::path existing = folder;
    std::error_code error;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    std::string name;
    return query(existing, &name) && name == kFatFileSystem;
}

CAudioCacheStore::CAudioCacheStore(std::size_t capacity, std::filesystem::path folder, bool writeFiles, CLogger* logger,
                                   const FileSystemQuery& query)
    : m_capacity(capacity),
      m_folder(std::move(folder)),
      m_namePrefix(NeedsPayloadSubfolders(m_folder, query)),
      m_logger(logger),
      m_writeFiles(writeFiles) {}

void CAudioCacheStore::Put(const std::string& historyId, const AudioPayload& payload, bool force) {
    if (!force) {
        Remember(historyId, payload);
        if (!WriteFiles()) {
            return;
        }
    }
    const std::filesystem::path path = CheckedFilePath(historyId, L"write");
    if (path.empty() || !plat::CreatePrivateFolder(m_folder)) {
        return;
    }
    const auto* bytes = payload.bytes ? reinterpret_cast<const char*>(payload.bytes->data()) : "";
    const std::size_t size = payload.bytes ? std::min<std::size_t>(payload.size, payload.bytes->size()) : 0;
    plat::WriteFileAtomically(path, std::string_view(bytes, size));
}

void CAudioCacheStore::Remember(const std::string& historyId, const AudioPayload& payload) {
    THREAD_MISC::CGuard guard(m_lock);
    m_keys.push_back(historyId);
    m_payloads[historyId] = payload;
    ++m_count;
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
            return found->second;
        }
    }
    const std::filesystem::path path = CheckedFilePath(historyId, L"read");
    return path.empty() ? AudioPayload{} : ReadPayloadFile(path);
}

void CAudioCacheStore::DeletePayloadFile(const std::string& historyId) {
    const std::filesystem::path path = CheckedFilePath(historyId, L"delete");
    if (!path.empty()) {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
}

void CAudioCacheStore::SetWriteFiles(bool writeFiles) {
    THREAD_MISC::CGuard guard(m_lock);
    m_writeFiles = writeFiles;
}

std::filesystem::path CAudioCacheStore::PayloadFilePath(const std::string& historyId) const {
    if (!history::IsSafeHistoryId(historyId)) {
        return {};
    }
    std::string name = historyId + kPayloadExtension;
    if (m_namePrefix) {
        const std::string prefix = historyId.substr(kPrefixStart, kPrefixLength);
        const plat::DWORD attributes = plat::GetFileAttributes(m_folder / prefix);
        const bool plainFile =
            attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (!plainFile) {
            name.insert(0, prefix);
        }
    }
    return m_folder / name;
}

std::filesystem::path CAudioCacheStore::CheckedFilePath(const std::string& historyId, const wchar_t* operation) const {
    std::filesystem::path path = PayloadFilePath(historyId);
    if (path.empty()) {
        // The id itself stays out of the log: it may hold control characters.
        LogTag(m_logger, kLogTagHistory, kLogError,
               L"History: refused to %s the payload of an id of %u characters that cannot name a file", operation,
               historyId.size());
    }
    return path;
}
