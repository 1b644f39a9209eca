/*
 * Serves pictures from a map in memory and falls back to files in a folder that stays open from
 * construction on. Get looks in the map, then reads and decodes the file and enters the result;
 * Put writes the file and enters the decoded bytes. Files are reached relative to the open
 * folder's descriptor, under a name that FileName derives from key and kind.
 */
#include "contacts/CImageCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "contacts/CCachedImage.h"
#include "contacts/Md5Text.h"
#include "contacts/PictureFile.h"
#include "foundation/PathText.h"
#include "platform/system/Files.h"
#include "platform/ipc/Paths.h"

namespace {

constexpr std::size_t kDigestLength = 32;

plat::UniqueFd OpenCacheFolder(const std::wstring& settingsFolder) {
    const plat::UniqueFd settings = plat::OpenUsersOwnFolder(foundation::PathFromText(settingsFolder));
    return settings.IsValid() ? plat::OpenPrivateFolderAt(settings.Get(), "Temp") : plat::UniqueFd();
}

// Upper-case digits fail the test, so such a key is hashed like other text.
bool IsDigestText(std::string_view key) {
    return key.size() == kDigestLength &&
           std::ranges::all_of(key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

const char* Extension(int kind) {
    switch (kind) {
        case CImageCache::kThumbnail:
            return "tmb";
        case 1:
            return "pct";
        case 2:
            return "aa";
        // Kinds other than 0, 1 and 2 share this extension, so kinds 3 and 4 of one key name the
        // same file.
        default:
            return "dat";
    }
}

std::string FileName(std::string_view key, int kind) {
    return (IsDigestText(key) ? std::string(key) : BUDDY_::Md5Text(key)) + "." + Extension(kind);
}

}  // namespace

CImageCache::CImageCache(const std::wstring& settingsFolder) : m_folder(OpenCacheFolder(settingsFolder)) {}

CImageCache::~CImageCache() = default;

std::shared_ptr<CCachedImage> CImageCache::Get(const std::string& key) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (const auto found = m_thumbnails.find(key); found != m_thumbnails.end()) {
            return found->second;
        }
    }
    std::vector<std::uint8_t> bytes;
    const std::uint32_t stamp = ReadEntry(key, kThumbnail, bytes);
    if (stamp == 0 || bytes.empty()) {
        return nullptr;
    }
    auto image = std::make_shared<CCachedImage>(bytes, stamp);
    if (!image->IsValid()) {
        DeleteEntry(key, kThumbnail);
        return nullptr;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_thumbnails.insert_or_assign(key, image);
    return image;
}

void CImageCache::Put(const std::string& key, std::span<const std::uint8_t> bytes, std::uint32_t stamp) {
    // The result is ignored: if the file cannot be written, the picture is still entered in
    // memory.
    WriteEntry(key, kThumbnail, bytes, stamp);
    auto image = std::make_shared<CCachedImage>(bytes, 0);
    THREAD_MISC::CGuard guard(m_lock);
    m_thumbnails.insert_or_assign(key, std::move(image));
}

void CImageCache::Remove(const std::string& key) {
    Forget(key);
    DeleteEntry(key, kThumbnail);
}

void CImageCache::Forget(const std::string& key) {
    THREAD_MISC::CGuard guard(m_lock);
    m_thumbnails.erase(key);
}

bool CImageCache::WriteEntry(std::string_view key, int kind, std::span<const std::uint8_t> bytes, std::uint32_t stamp) {
    const std::string content = BUDDY_::PictureFileContent(bytes, stamp);
    return m_folder.IsValid() && !content.empty() &&
           plat::WriteFileAtomicallyAt(m_folder.Get(), FileName(key, kind), content);
}

std::uint32_t CImageCache::ReadEntry(std::string_view key, int kind, std::vector<std::uint8_t>& buffer) {
    // Cleared first, so that without a folder or file the caller is not left with old bytes.
    buffer.clear();
    if (!m_folder.IsValid()) {
        return 0;
    }
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const plat::UniqueFd file(::openat(m_folder.Get(), FileName(key, kind).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return file.IsValid() ? BUDDY_::ReadPictureFile(file.Get(), buffer) : 0;
}

void CImageCache::DeleteEntry(std::string_view key, int kind) {
    if (m_folder.IsValid()) {
        ::unlinkat(m_folder.Get(), FileName(key, kind).c_str(), 0);
    }
}
