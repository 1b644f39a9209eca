#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CLock.h"
#include "platform/kernel/UniqueFd.h"

class CCachedImage;

// Small pictures (the logos of linked companies) decoded in memory and kept as files in the folder "Temp" of the
// settings folder, so that rows draw them without fetching them again, also after a restart. Keys are UTF-8
// texts; the system stores the thumbnail kind (0).
//
// Get and Forget run on the UI thread, Put on the job runner's: the map is guarded by the cache's lock, while
// files are read, written and decoded outside it (two threads may decode one file at once; the later entry wins).
// File errors are not reported: such a file behaves as absent.
class CImageCache {
public:
    static constexpr int kThumbnail = 0;

    // Makes "Temp" (mode 0700) in the settings folder and keeps it open; without a usable folder no file is read
    // or written, and the cache keeps pictures in memory only.
    explicit CImageCache(const std::wstring& settingsFolder);
    ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // The picture in memory (also one that did not decode), else the one its thumbnail file holds; empty when
    // there is none. A file whose bytes do not decode is deleted; a file without a stamp is left alone.
    std::shared_ptr<CCachedImage> Get(const std::string& key);
    // Writes the thumbnail file, then enters the bytes decoded under the key, whether or not they decoded.
    void Put(const std::string& key, std::span<const std::uint8_t> bytes, std::uint32_t stamp);
    // Drops the picture from memory and deletes its thumbnail file.
    void Remove(const std::string& key);
    // Drops the picture from memory only.
    void Forget(const std::string& key);

    // The files of each kind. A file's name is made of the key alone when the key is 32 lower-case hexadecimal
    // digits (as logo keys are), else of the key's MD5, so that no key names a file outside "Temp".
    bool WriteEntry(std::string_view key, int kind, std::span<const std::uint8_t> bytes, std::uint32_t stamp);
    // The stamp; a missing or damaged file gives 0 and no bytes.
    std::uint32_t ReadEntry(std::string_view key, int kind, std::vector<std::uint8_t>& buffer);
    void DeleteEntry(std::string_view key, int kind);

private:
    mutable THREAD_MISC::CLock m_lock;
    const plat::UniqueFd m_folder;
    std::map<std::string, std::shared_ptr<CCachedImage>, std::less<>> m_thumbnails;
};
