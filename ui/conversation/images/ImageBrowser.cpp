/*
 * Keeps the list of pictures and a one-based position in it, where 0 means not looked up yet.
 * Locate fills the position in; Next and Previous move it, and first look it up again through
 * Relocate when it is 0 or past the end.
 */
#include "ui/conversation/images/ImageBrowser.h"

#include <algorithm>

#include "history/CHistoryItemImage.h"

namespace conversation {

void ImageBrowser::Reset(Images images) {
    m_images = std::move(images);
    m_position = 0;
}

bool ImageBrowser::Append(const std::shared_ptr<CHistoryItemImage>& image) {
    const auto same = [&](const std::shared_ptr<CHistoryItemImage>& known) {
        return known->GetHistoryId() == image->GetHistoryId();
    };
    if (!image || std::any_of(m_images.begin(), m_images.end(), same)) {
        return false;
    }
    m_images.push_back(image);
    // A picture not in the list stands at size + 1, so at 6 with five pictures. After this append
    // 6 would mean the new picture, so the position has to be looked up anew.
    m_position = 0;
    return true;
}

void ImageBrowser::Locate(const CHistoryItemImage& shown) {
    if (m_position != 0) {
        return;
    }
    // The list is read from the store, the shown picture may be the controller's own record of it.
    const auto found = std::find_if(m_images.begin(), m_images.end(), [&](const auto& image) {
        return image.get() == &shown || image->GetHistoryId() == shown.GetHistoryId();
    });
    m_position = static_cast<std::size_t>(found - m_images.begin()) + 1;
}

void ImageBrowser::Relocate(const CHistoryItemImage& shown) {
    if (m_position == 0 || m_position > m_images.size()) {
        m_position = 0;
        Locate(shown);
    }
}

std::shared_ptr<CHistoryItemImage> ImageBrowser::Next(const CHistoryItemImage& shown) {
    Relocate(shown);
    if (m_position >= m_images.size()) {
        return nullptr;
    }
    // The one-based position is also the index of the following picture: from 2, index 2 is the
    // third, and the position becomes 3.
    return m_images[m_position++];
}

std::shared_ptr<CHistoryItemImage> ImageBrowser::Previous(const CHistoryItemImage& shown) {
    Relocate(shown);
    if (m_position < 2) {
        return nullptr;
    }
    --m_position;
    return m_images[m_position - 1];
}

std::wstring ImageBrowser::Counter() const {
    return std::to_wstring(m_position) + L" / " + std::to_wstring(m_images.size());
}

}  // namespace conversation
