#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/BitmapInfo.h"

namespace plat {

// Memory of its own that holds a bitmap's pixels in place of its vector: a top-level window's surface that the
// display reads where it lies. Its rows are those of the bitmap, without padding.
class PixelMemory {
public:
    virtual ~PixelMemory() = default;
    virtual std::uint32_t* Pixels() = 0;
};

// A bitmap of the layer: its size and 32-bit pixels, each a 0xAARRGGBB word (B, G, R, A in memory). Rows run from
// the top, or from the bottom for a bottom-up DIB section. Drawing treats the words as premultiplied, as
// AlphaBlend does; decoded pictures hold straight alpha until premultiplied. A handle owns its bitmap until
// DeleteObject.
struct BitmapObject {
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint32_t> pixels;
    bool bottomUp = false;
    // A 24-bit DIB section: its bits are B, G, R bytes in rows padded to four bytes, which is what its owner
    // reads and writes; drawing works on `pixels` (opaque), copied from the bits before and back after.
    std::vector<std::uint8_t> packed{};
    // Where set, the pixels lie there and `pixels` is empty; a copy of the bitmap shares them.
    std::shared_ptr<PixelMemory> memory{};

    std::uint32_t* PixelData() { return memory ? memory->Pixels() : pixels.data(); }
    const std::uint32_t* PixelData() const { return memory ? memory->Pixels() : pixels.data(); }
};
using HBITMAP = BitmapObject*;

// Frees the bitmap; a null handle is ignored.
void DeleteObject(HBITMAP bitmap);

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    void* bmBits = nullptr;
};

// The bitmap's record; the size of BITMAP, 0 for a null handle.
int GetObject(HBITMAP bitmap, int size, BITMAP* out);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

struct HDC__;
using HDC = HDC__*;

// A DIB section of 32 or 24 bits per pixel and the header's size: bottom-up for a positive height, top-down for a
// negative one; the bits start at zero and `bits` receives them. Null for another depth, a size of no pixels or
// one beyond kMaxBitmapPixels.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A top-down 32-bit bitmap of opaque black pixels.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// The most pixels a bitmap of the layer may hold (64 megapixels, 256 MB): a size from outside input beyond it is
// refused rather than allocated.
constexpr std::size_t kMaxBitmapPixels = std::size_t{8192} * 8192;

namespace detail {

// A new top-down bitmap of the size with zeroed pixels; null beyond kMaxBitmapPixels or for a size below 1.
HBITMAP NewBitmap(LONG width, LONG height);

// For a 24-bit DIB section: its pixels from its bits (before drawing with it or from it), and its bits from its
// pixels (after drawing on it). Nothing for a 32-bit bitmap.
void PixelsFromBits(BitmapObject& bitmap);
void BitsFromPixels(BitmapObject& bitmap);

}  // namespace detail

}  // namespace plat
