/*
 * Reads and rewrites a surface's pixels in place. An operation first checks that the surface has
 * bits of a depth it can handle, clamps its rectangle if it takes one, and then reaches the pixels
 * through At, which turns an image position into an address for either row order. The checks come
 * before the first write, so a result of false means that the pixels are as they were. Channel
 * arithmetic is done in integers and rounds down.
 */
#include <algorithm>
#include <cmath>

#include "platform/gdi/CMemorySurface.h"
#include "platform/gdi/Hsv.h"

// The per-pixel operations of CMemorySurface, on the bits of its DIB section (B, G, R and for 32 bits A).
namespace THEMES::OFFSCREEN {
namespace {

using namespace plat;

// Byte offsets within one pixel. The alpha offset may be used at 32 bits only: in a 24-bit row the
// byte at offset 3 already belongs to the next pixel or to the padding.
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kAlpha = 3;

// The product is formed as an int, so it does not overflow a byte, and the division rounds down:
// 200 by 128 is 25600 / 255 = 100. A factor of 255 keeps the colour and 0 clears it.
BYTE Scale(BYTE colour, BYTE factor) {
    return static_cast<BYTE>(colour * factor / 255);
}

}  // namespace

int CMemorySurface::Stride() const {
    // DIB rows are padded to a multiple of four bytes: five pixels at 24 bits take 15 bytes and a
    // stride of 16. At 32 bits there is no padding.
    return (m_width * m_bitsPerPixel / 8 + 3) / 4 * 4;
}

// Does no range check, so callers must pass a position inside the surface and have made sure that
// there are bits.
BYTE* CMemorySurface::At(int x, int y) const {
    // A bottom-up bitmap stores its last image row first: with a height of 10, y = 0 lies in
    // memory row 9.
    const int row = m_bottomUp ? m_height - y - 1 : y;
    return static_cast<BYTE*>(m_bits) + std::size_t(x) * (m_bitsPerPixel / 8) + std::size_t(Stride()) * row;
}

// Right and bottom are exclusive. A rectangle that misses the surface, or is empty or inverted,
// gives false, and the operations built on this then fail too.
bool CMemorySurface::Clamp(const RECT& rect, RECT& clamped) const {
    clamped = {std::max<LONG>(0, rect.left), std::max<LONG>(0, rect.top), std::min<LONG>(m_width, rect.right),
               std::min<LONG>(m_height, rect.bottom)};
    return clamped.left < clamped.right && clamped.top < clamped.bottom;
}

// Starts from the full rectangle and cuts out each horizontal run of pixels below the threshold. A
// threshold above 255 therefore gives an empty region, not null. The caller owns the region
// returned.
HRGN CMemorySurface::CreateAlphaRegion(int threshold) const {
    if (!Has(32) || threshold <= 0) {
        return nullptr;
    }
    HRGN region = CreateRectRgn(0, 0, m_width, m_height);
    // One scratch region is reset for every run, which saves creating and deleting a region each
    // time.
    HRGN pixel = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < m_height; ++y) {
        // No increment here, because both paths in the body move x on. With a threshold of 128, a
        // row of alphas 0, 0, 255, 0 loses the runs [0, 2) and [3, 4).
        for (int x = 0; x < m_width;) {
            if (At(x, y)[kAlpha] >= threshold) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_width && At(x, y)[kAlpha] < threshold) {
                ++x;
            }
            SetRectRgn(pixel, start, y, x, y + 1);
            CombineRgn(region, region, pixel, RGN_DIFF);
        }
    }
    DeleteObject(pixel);
    return region;
}

bool CMemorySurface::GetAlpha(std::vector<BYTE>& alpha) const {
    if (!Has(32)) {
        return false;
    }
    alpha.resize(std::size_t(m_width) * m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // The vector is packed without row padding, the same layout that SetAlphaChannel reads
            // back.
            alpha[std::size_t(y) * m_width + x] = At(x, y)[kAlpha];
        }
    }
    return true;
}

bool CMemorySurface::SetAlphaChannel(const std::vector<BYTE>& alpha) {
    // A vector that is too short is refused before any write, as the loop would read past its end;
    // extra bytes are ignored.
    if (!Has(32) || alpha.size() < std::size_t(m_width) * m_height) {
        return false;
    }
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            At(x, y)[kAlpha] = alpha[std::size_t(y) * m_width + x];
        }
    }
    return true;
}

// On a 32-bit surface the alpha bytes keep their values.
bool CMemorySurface::SetGrey(const std::vector<BYTE>& grey) {
    if (!HasColourBits() || grey.size() < std::size_t(m_width) * m_height) {
        return false;
    }
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            BYTE* pixel = At(x, y);
            pixel[kBlue] = pixel[kGreen] = pixel[kRed] = grey[std::size_t(y) * m_width + x];
        }
    }
    return true;
}

// Only the three colour bytes are scaled; the alpha byte stays as it is.
bool CMemorySurface::MultiplyAlpha(BYTE constant) {
    if (!Has(32)) {
        return false;
    }
    EachPixel(GetRect(), [constant](BYTE* pixel) {
        for (int channel : {kBlue, kGreen, kRed}) {
            pixel[channel] = Scale(pixel[channel], constant);
        }
    });
    return true;
}

// Not repeatable without loss: a colour of 200 at alpha 128 becomes 100, and a second call would
// make it 50.
bool CMemorySurface::Premultiply() {
    if (!Has(32)) {
        return false;
    }
    EachPixel(GetRect(), [](BYTE* pixel) {
        for (int channel : {kBlue, kGreen, kRed}) {
            pixel[channel] = Scale(pixel[channel], pixel[kAlpha]);
        }
    });
    return true;
}

bool CMemorySurface::RaiseZeroAlpha(const RECT& rect) {
    RECT area;
    if (!Has(32) || !Clamp(rect, area)) {
        return false;
    }
    EachPixel(area, [](BYTE* pixel) { pixel[kAlpha] = std::max<BYTE>(pixel[kAlpha], 1); });
    return true;
}

bool CMemorySurface::SetAlphaByColour(const RECT& rect, BYTE value) {
    RECT area;
    if (!Has(32) || !Clamp(rect, area)) {
        return false;
    }
    // The OR of the three bytes is zero only when all of them are, so a colour as dark as (0, 0,
    // 1) still gets the value.
    EachPixel(area, [value](BYTE* pixel) { pixel[kAlpha] = (pixel[kBlue] | pixel[kGreen] | pixel[kRed]) ? value : 0; });
    return true;
}

bool CMemorySurface::SetAlphaFromAverage(const RECT& rect) {
    RECT area;
    if (!Has(32) || !Clamp(rect, area)) {
        return false;
    }
    EachPixel(area,
              [](BYTE* pixel) { pixel[kAlpha] = static_cast<BYTE>((pixel[kBlue] + pixel[kGreen] + pixel[kRed]) / 3); });
    return true;
}

bool CMemorySurface::SetAlpha(BYTE value) {
    if (!Has(32)) {
        return false;
    }
    EachPixel(GetRect(), [value](BYTE* pixel) { pixel[kAlpha] = value; });
    return true;
}

bool CMemorySurface::Flatten(COLORREF background) {
    if (!Has(32)) {
        return false;
    }
    // Stored in the pixel's byte order, so that one channel index serves both arrays.
    const BYTE ground[] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    EachPixel(GetRect(), [&ground](BYTE* pixel) {
        const int alpha = pixel[kAlpha];
        for (int channel : {kBlue, kGreen, kRed}) {
            // The two weights add up to 255, and the colours are taken as not premultiplied: 200
            // at alpha 128 over 100 gives (25600 + 12700) / 255 = 150.
            pixel[channel] = static_cast<BYTE>((pixel[channel] * alpha + ground[channel] * (255 - alpha)) / 255);
        }
        pixel[kAlpha] = 255;
    });
    return true;
}

bool CMemorySurface::SetPixelAlpha(int x, int y, BYTE alpha) {
    if (!Has(32) || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return false;
    }
    At(x, y)[kAlpha] = alpha;
    return true;
}

bool CMemorySurface::SetPixelBytes(int x, int y, BYTE blue, BYTE green, BYTE red, BYTE alpha) {
    if (!Has(32) || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return false;
    }
    BYTE* pixel = At(x, y);
    pixel[kBlue] = blue;
    pixel[kGreen] = green;
    pixel[kRed] = red;
    pixel[kAlpha] = alpha;
    return true;
}

bool CMemorySurface::SwapRedBlue() {
    if (!HasColourBits()) {
        return false;
    }
    EachPixel(GetRect(), [](BYTE* pixel) { std::swap(pixel[kBlue], pixel[kRed]); });
    return true;
}

bool CMemorySurface::ReplaceColour(COLORREF from, COLORREF to) {
    if (!HasColourBits()) {
        return false;
    }
    EachPixel(GetRect(), [from, to](BYTE* pixel) {
        // The mask drops the top byte of the COLORREF, which RGB leaves at zero; with it set, no
        // pixel would match. The match is exact, without tolerance.
        if (RGB(pixel[kRed], pixel[kGreen], pixel[kBlue]) == (from & 0xFFFFFF)) {
            pixel[kRed] = GetRValue(to);
            pixel[kGreen] = GetGValue(to);
            pixel[kBlue] = GetBValue(to);
        }
    });
    return true;
}

bool CMemorySurface::Recolour(const RECT& rect, COLORREF from, COLORREF to) {
    RECT area;
    if (!HasColourBits() || !Clamp(rect, area)) {
        return false;
    }
    const Hsv a = RgbToHsv(GetRValue(from), GetGValue(from), GetBValue(from));
    const Hsv b = RgbToHsv(GetRValue(to), GetGValue(to), GetBValue(to));
    // The larger hue less the smaller, so the shift is not negative and is the same whichever
    // colour comes first. The first colour's saturation and value play no part.
    const float shift = std::max(a.hue, b.hue) - std::min(a.hue, b.hue);
    EachPixel(area, [&](BYTE* pixel) {
        AdjustHsv(pixel[kRed], pixel[kGreen], pixel[kBlue], pixel[kRed], pixel[kGreen], pixel[kBlue], shift,
                  b.saturation, b.value);
    });
    return true;
}

bool CMemorySurface::Desaturate(const RECT& rect) {
    RECT area;
    if (!HasColourBits() || !Clamp(rect, area)) {
        return false;
    }
    EachPixel(area, [](BYTE* pixel) {
        // No hue shift, saturation scaled to 0 and value kept at a factor of 1.
        AdjustHsv(pixel[kRed], pixel[kGreen], pixel[kBlue], pixel[kRed], pixel[kGreen], pixel[kBlue], 0, 0, 1);
    });
    return true;
}

bool CMemorySurface::Fill(const std::function<COLORREF(int x, int y)>& colourAt) {
    if (!HasColourBits() || !colourAt) {
        return false;
    }
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Called once per pixel, row by row from the top, even when the bitmap is stored
            // bottom-up.
            const COLORREF colour = colourAt(x, y);
            BYTE* pixel = At(x, y);
            pixel[kRed] = GetRValue(colour);
            pixel[kGreen] = GetGValue(colour);
            pixel[kBlue] = GetBValue(colour);
            // A 24-bit pixel has no fourth byte; writing one would spoil its neighbour's blue.
            if (m_bitsPerPixel == 32) {
                pixel[kAlpha] = 255;
            }
        }
    }
    return true;
}

bool CMemorySurface::CopyBits(const RECT& rect, std::vector<BYTE>& out) const {
    RECT area;
    if (!HasColourBits() || !Clamp(rect, area)) {
        return false;
    }
    const int bytesPerPixel = m_bitsPerPixel / 8;
    const std::size_t rowBytes = std::size_t(area.right - area.left) * bytesPerPixel;
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    // Sized by the clamped rectangle, which may be smaller than the one asked for. The zeros
    // remain as the padding: three pixels at 24 bits are 9 bytes in a row of 12.
    out.assign(stride * (area.bottom - area.top), 0);
    for (int y = area.top; y < area.bottom; ++y) {
        const BYTE* from = At(area.left, y);
        std::copy(from, from + rowBytes, out.begin() + std::ptrdiff_t(stride * (y - area.top)));
    }
    return true;
}

}  // namespace THEMES::OFFSCREEN
