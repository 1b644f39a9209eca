#pragma once

#include <cstdint>

// Where the parts of an image stored in an icon file begin. Each image starts with a device-independent bitmap
// header, followed by its colour table (4 bytes per entry), its colour rows and its mask rows (one bit per pixel),
// every row padded to whole 32-bit words. The header's height counts the colour and the mask rows together.

// The four DIB functions read the header at `header` (40 bytes, any alignment) and trust it: they compare nothing
// with the image's length. PrepareIconImage does, before anyone reads through their positions.

// biClrUsed when set, else the default for the bit count (2, 16 or 256 for 1, 4 or 8 bits; 0 for the others).
std::uint32_t GetDibColorCount(const std::uint8_t* header);
std::uint16_t GetDibColorTableSize(const std::uint8_t* header);

namespace foundation {

// biSize + GetDibColorTableSize: where the colour rows begin, from the header's first byte.
std::uint64_t GetDibBitsOffset(const std::uint8_t* header);

}  // namespace foundation

const std::uint8_t* GetDibBits(const std::uint8_t* header);
// Bytes per colour row: width × planes × bits per pixel, rounded up to whole 32-bit words.
std::int64_t GetDibRowStride(const std::uint8_t* header);

// One stored image, pointing into bytes it does not own. The caller clears it and sets data and dataSize.
struct IconImage {
    std::int32_t width = 0;
    std::int32_t height = 0;  // half of the header's height
    std::int32_t bitsPerPixel = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    const std::uint8_t* header = nullptr;
    const std::uint8_t* colorBits = nullptr;
    const std::uint8_t* maskBits = nullptr;
};

// Fills width, height, bits per pixel and the three positions of `image`. False for a null record or data, for an
// image whose width or (halved) height is not 1 to 256 pixels, the most an icon file can describe, and for one
// whose header, colour table, colour rows or mask rows do not lie wholly within its dataSize bytes; the positions
// are then left null. Width, height and bits per pixel are filled whenever the header itself can be read.
bool PrepareIconImage(IconImage* image);

// One image of an icon file in the reader's list: the list is sorted from the narrowest to the widest image, and
// within one size from the fewest bits per pixel to the most. The image index takes no part in comparisons.
struct IconEntry {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::uint32_t imageIndex = 0;

    bool Equals(const IconEntry& other) const;
    bool IsLess(const IconEntry& other) const;
};
