#pragma once

#include <memory>
#include <string>
#include <vector>

class CHistoryItemImage;

namespace conversation {

// The pictures the viewer steps through (those of one contact, or of one search) and where the shown one stands
// among them, counted from 1. A picture that is not among them stands after the last. Used on the UI thread.
class ImageBrowser {
public:
    using Images = std::vector<std::shared_ptr<CHistoryItemImage>>;

    // The pictures, oldest first; the place of the shown one is looked up again.
    void Reset(Images images);
    // Adds a picture once: false for one whose history id is among them already.
    bool Append(const std::shared_ptr<CHistoryItemImage>& image);
    // Finds `shown` when its place is to be looked up: its place, or the count plus one.
    void Locate(const CHistoryItemImage& shown);
    // The picture after or before `shown`, its place taken; null at the last or the first.
    std::shared_ptr<CHistoryItemImage> Next(const CHistoryItemImage& shown);
    std::shared_ptr<CHistoryItemImage> Previous(const CHistoryItemImage& shown);

    // The place, " / " and the count.
    std::wstring Counter() const;
    std::size_t Count() const { return m_images.size(); }

private:
    void Relocate(const CHistoryItemImage& shown);

    Images m_images;
    // 0 while the place is to be looked up.
    std::size_t m_position = 0;
};

}  // namespace conversation
