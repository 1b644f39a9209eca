#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "platform/gdi/CBitmapImage.h"

class CGallery;
class CHistoryItemImage;

// The thumbnails of the image records a window shows, decoded on first use and kept for the most recently used
// `capacity` records (by history id). A thumbnail that cannot be read or decoded is kept as an empty picture, so
// that it is not read again on every paint. Used on the UI thread.
class CHistoryImageCache {
public:
    static constexpr std::size_t kDefaultCapacity = 64;

    explicit CHistoryImageCache(std::shared_ptr<CGallery> gallery, std::size_t capacity = kDefaultCapacity);
    CHistoryImageCache(const CHistoryImageCache&) = delete;
    CHistoryImageCache& operator=(const CHistoryImageCache&) = delete;

    // The record's thumbnail (without a bitmap when there is none); valid until the next Get.
    const CBitmapImage& Get(CHistoryItemImage& image);
    std::size_t GetCount() const { return m_entries.size(); }

private:
    using Entry = std::pair<std::string, std::unique_ptr<CBitmapImage>>;

    std::unique_ptr<CBitmapImage> Load(CHistoryItemImage& image) const;

    const std::shared_ptr<CGallery> m_gallery;
    const std::size_t m_capacity;
    // Most recently used first.
    std::list<Entry> m_entries;
};
