#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/IconFormat.h"
#include "platform/toolkit/icons/Icon.h"

// The images of an icon file (.ico) held in memory, from which an icon of a wanted size is made.
class CIconFile {
public:
    // Takes at most `maxEntries` images, in file order while their bytes fit in `maxImageBytes` together. False,
    // with nothing kept, for a file of no images, a directory that does not fit, or an image of no bytes or whose
    // bytes lie within the directory or past the end.
    bool LoadFromMemory(std::span<const std::uint8_t> bytes, std::size_t maxEntries, std::size_t maxImageBytes);
    // A new icon of the image that best fits `width` by `height` (16 by 16 for a side below 1); null when none is
    // held or the chosen image is of 16 or fewer bits per pixel or does not hold the pixels and mask its header
    // describes. The caller destroys it.
    plat::HICON GetIcon(int width, int height) const;
    std::size_t GetCount() const { return m_images.size(); }
    void Clear();

private:
    // The bytes of each image, in file order.
    std::vector<std::vector<std::uint8_t>> m_images;
    // The images' sizes and depths, sorted from the smallest; each names its image.
    std::vector<IconEntry> m_lookup;
};
