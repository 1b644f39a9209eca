#include "foundation/IconFormat.h"

#include <cstring>
#include <tuple>

#include "platform/gdi/BitmapInfo.h"

namespace {

plat::BITMAPINFOHEADER ReadHeader(const std::uint8_t* header) {
    plat::BITMAPINFOHEADER fields;
    std::memcpy(&fields, header, sizeof fields);
    return fields;
}

std::int64_t StrideOfBits(std::int64_t bitsPerRow) {
    return ((bitsPerRow + 31) >> 3) & ~std::int64_t{3};
}

// An icon file gives each side of an image in one byte, 0 meaning 256.
constexpr std::int32_t kLargestIconSide = 256;

bool IsIconSide(std::int32_t pixels) {
    return pixels >= 1 && pixels <= kLargestIconSide;
}

// Whether `length` bytes from `offset` lie within `size` bytes; negative lengths never do.
bool Within(std::int64_t offset, std::int64_t length, std::int64_t size) {
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

}  // namespace

std::uint32_t GetDibColorCount(const std::uint8_t* header) {
    const auto fields = ReadHeader(header);
    if (fields.biClrUsed != 0) {
        return fields.biClrUsed;
    }
    switch (fields.biBitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

std::uint16_t GetDibColorTableSize(const std::uint8_t* header) {
    return static_cast<std::uint16_t>(GetDibColorCount(header) * sizeof(plat::RGBQUAD));
}

std::uint64_t foundation::GetDibBitsOffset(const std::uint8_t* header) {
    return std::uint64_t{ReadHeader(header).biSize} + GetDibColorTableSize(header);
}

const std::uint8_t* GetDibBits(const std::uint8_t* header) {
    return header + foundation::GetDibBitsOffset(header);
}

std::int64_t GetDibRowStride(const std::uint8_t* header) {
    const auto fields = ReadHeader(header);
    return StrideOfBits(std::int64_t{fields.biWidth} * fields.biPlanes * fields.biBitCount);
}

namespace {

// Where the colour rows and the mask rows of an image of `size` bytes begin; false unless the header, the colour
// table and both sets of rows lie wholly within the image.
bool LocateParts(const std::uint8_t* header, std::int32_t height, std::int64_t size, std::int64_t* colorOffset,
                 std::int64_t* maskOffset) {
    const auto fields = ReadHeader(header);
    if (fields.biSize < sizeof(plat::BITMAPINFOHEADER) || !IsIconSide(fields.biWidth) || !IsIconSide(height)) {
        return false;
    }
    // A table too large for its 16-bit size would put the colour rows in the wrong place.
    const std::uint64_t tableSize = std::uint64_t{GetDibColorCount(header)} * sizeof(plat::RGBQUAD);
    if (tableSize > 0xFFFF) {
        return false;
    }
    // With both sides at most 256 pixels, even 0xFFFF planes of 0xFFFF bits keep these products far from overflow.
    const std::int64_t colorStride = GetDibRowStride(header);
    const std::int64_t maskStride = StrideOfBits(fields.biWidth);
    *colorOffset = static_cast<std::int64_t>(foundation::GetDibBitsOffset(header));
    const std::int64_t colorLength = colorStride * height;
    *maskOffset = *colorOffset + colorLength;
    return Within(0, *colorOffset, size) && Within(*colorOffset, colorLength, size) &&
           Within(*maskOffset, maskStride * height, size);
}

}  // namespace

bool PrepareIconImage(IconImage* image) {
    if (!image || !image->data || image->dataSize < sizeof(plat::BITMAPINFOHEADER)) {
        return false;
    }
    const std::uint8_t* header = image->data;
    const auto fields = ReadHeader(header);
    image->width = fields.biWidth;
    image->height = fields.biHeight / 2;
    image->bitsPerPixel = static_cast<std::int32_t>(std::int64_t{fields.biPlanes} * fields.biBitCount);
    std::int64_t colorOffset = 0;
    std::int64_t maskOffset = 0;
    if (!LocateParts(header, image->height, image->dataSize, &colorOffset, &maskOffset)) {
        return false;
    }
    image->header = header;
    image->colorBits = header + colorOffset;
    image->maskBits = header + maskOffset;
    return true;
}

bool IconEntry::Equals(const IconEntry& other) const {
    return width == other.width && height == other.height && bitsPerPixel == other.bitsPerPixel;
}

bool IconEntry::IsLess(const IconEntry& other) const {
    return std::tie(width, height, bitsPerPixel) < std::tie(other.width, other.height, other.bitsPerPixel);
}
