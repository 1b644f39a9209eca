/*
 * Finds a record's picture in a list ordered by use. A hit is moved to the front and a miss is
 * loaded and put there, so Get returns the front entry either way.
 */
#include "ui/kit/drawing/CHistoryImageCache.h"

#include <algorithm>

#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/PictureCoding.h"

// A capacity of at least 1 ensures that the entry Get has just added is not the one it drops.
CHistoryImageCache::CHistoryImageCache(std::shared_ptr<CGallery> gallery, std::size_t capacity)
    : m_gallery(std::move(gallery)), m_capacity(std::max<std::size_t>(capacity, 1)) {}

const CBitmapImage& CHistoryImageCache::Get(CHistoryItemImage& image) {
    const std::string& id = image.GetHistoryId();
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.first == id; });
    if (found != m_entries.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found);
        return *m_entries.front().second;
    }
    m_entries.emplace_front(id, Load(image));
    if (m_entries.size() > m_capacity) {
        m_entries.pop_back();
    }
    return *m_entries.front().second;
}

// The layer's decoder checks the picture's size before it allocates anything.
std::unique_ptr<CBitmapImage> CHistoryImageCache::Load(CHistoryItemImage& image) const {
    auto picture = std::make_unique<CBitmapImage>();
    const std::string& bytes = image.Bytes(true);
    // The gallery is asked only when the record holds no bytes of its own; after it has loaded the
    // file, the bytes are fetched from the record again.
    if (bytes.empty() && !(m_gallery && m_gallery->LoadImageFile(image, CGallery::kThumbnail))) {
        return picture;
    }
    picture->SetBitmap(
        LoadImageFromMemory(image.Bytes(true).data(), image.Bytes(true).size(), plat::RGB(255, 255, 255)));
    return picture;
}
