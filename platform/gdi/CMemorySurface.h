#pragma once

#include <functional>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace THEMES::OFFSCREEN {

// A memory device context with its own bitmap: a 32- or 24-bit DIB section (or, when asked first, a bitmap
// compatible with the screen, which has no pixel bits to work on), drawn on through the context and worked on
// pixel by pixel. Pixel (x, y) counts rows from the top whatever the bitmap's row order. Used on one thread.
class CMemorySurface {
public:
    explicit CMemorySurface(bool make32Bit = true, bool tryCompatibleFirst = false);
    CMemorySurface(const CMemorySurface&) = delete;
    CMemorySurface& operator=(const CMemorySurface&) = delete;
    ~CMemorySurface();

    // Sizes below 0 count as 0. Exact: recreated on any difference; grow-only: only when smaller in a side, then
    // at the larger of the two sizes per side. Whether a bitmap is held afterwards.
    bool Create(int width, int height, bool exact);
    bool SetSize(int width, int height) { return Create(width, height, true); }
    bool GrowTo(int width, int height) { return Create(width, height, false); }
    // Takes the bitmap (freeing the one held) with its size, depth and bits; false for none.
    bool AttachBitmap(plat::HBITMAP bitmap);
    // Gives the bitmap up without deleting it.
    plat::HBITMAP Detach();
    void Destroy();
    // The make-32-bit choice of the next creation.
    void SetMake32Bit(bool make32Bit) { m_make32Bit = make32Bit; }

    plat::HDC GetDC() const { return m_dc; }
    plat::HBITMAP GetBitmap() const { return m_bitmap; }
    plat::SIZE GetSize() const { return {m_width, m_height}; }
    plat::RECT GetRect() const { return {0, 0, m_width, m_height}; }
    // Holds a 32-bit bitmap.
    bool IsValid() const { return m_bitmap && m_bitsPerPixel == 32; }
    int GetBitsPerPixel() const { return m_bitmap ? m_bitsPerPixel : 0; }
    bool HasBits() const { return m_bits != nullptr; }

    // `target` becomes a copy of this surface at the size (32-bit when this one is), stretched with HALFTONE; a
    // 32-bit surface has colour and alpha resized apart, so that clear edges do not darken. False for a size
    // below 1 or an empty surface.
    bool ResizeInto(CMemorySurface& target, int width, int height) const;

    // The pixel operations fail on a surface without bits or of the wrong depth; rectangles are clamped to it.
    // 32 bits only:
    plat::HRGN CreateAlphaRegion(int threshold) const;    // the pixels of alpha ≥ threshold; none for threshold ≤ 0
    bool GetAlpha(std::vector<plat::BYTE>& alpha) const;  // width × height bytes, rows from the top
    bool SetAlphaChannel(const std::vector<plat::BYTE>& alpha);
    bool MultiplyAlpha(plat::BYTE constant);  // every colour × constant / 255
    bool Premultiply();                       // every colour × its own alpha / 255
    bool RaiseZeroAlpha(const plat::RECT& rect);
    bool SetAlphaByColour(const plat::RECT& rect, plat::BYTE value);  // value where not black, 0 where black
    bool SetAlphaFromAverage(const plat::RECT& rect);                 // the mean of the three colours
    bool SetAlpha(plat::BYTE value);
    bool Flatten(plat::COLORREF background);  // laid onto the colour, alpha 255
    bool SetPixelAlpha(int x, int y, plat::BYTE alpha);
    bool SetPixelBytes(int x, int y, plat::BYTE blue, plat::BYTE green, plat::BYTE red, plat::BYTE alpha);
    // 24 or 32 bits:
    bool SetGrey(const std::vector<plat::BYTE>& grey);  // width × height bytes into the three colours
    bool SwapRedBlue();
    bool ReplaceColour(plat::COLORREF from, plat::COLORREF to);
    // Hues shifted by the spread of the two colours' hues, saturation and value scaled by the second's.
    bool Recolour(const plat::RECT& rect, plat::COLORREF from, plat::COLORREF to);
    bool Desaturate(const plat::RECT& rect);
    bool Fill(const std::function<plat::COLORREF(int x, int y)>& colourAt);  // opaque
    // The rectangle's pixels as the bitmap holds them, rows from the top padded to four bytes.
    bool CopyBits(const plat::RECT& rect, std::vector<plat::BYTE>& out) const;

private:
    bool Recreate(int width, int height);
    void Select(plat::HBITMAP bitmap, void* bits, int bitsPerPixel);
    plat::BYTE* At(int x, int y) const;
    int Stride() const;
    bool Clamp(const plat::RECT& rect, plat::RECT& clamped) const;
    bool Has(int bitsPerPixel) const { return m_bits && m_bitsPerPixel == bitsPerPixel; }
    bool HasColourBits() const { return m_bits && (m_bitsPerPixel == 24 || m_bitsPerPixel == 32); }
    template <typename Operation>
    void EachPixel(const plat::RECT& rect, Operation operation);

    bool m_make32Bit;
    bool m_tryCompatibleFirst;
    plat::HDC m_dc = nullptr;
    plat::HBITMAP m_bitmap = nullptr;
    plat::HBITMAP m_previous = nullptr;
    void* m_bits = nullptr;
    int m_bitsPerPixel = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_bottomUp = false;
};

template <typename Operation>
void CMemorySurface::EachPixel(const plat::RECT& rect, Operation operation) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            operation(At(x, y));
        }
    }
}

}  // namespace THEMES::OFFSCREEN
