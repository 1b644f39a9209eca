/*
 * Owns a bitmap together with the memory context it is selected into. Recreate and AttachBitmap
 * both call Destroy and then Select, so one bitmap is held at a time; Detach undoes Select and
 * hands the bitmap out. ResizeInto makes a scaled copy in another surface: 24-bit content is
 * stretched directly, while 32-bit content has its alpha and colours stretched apart and joined at
 * the end.
 */
#include "platform/gdi/CMemorySurface.h"

#include <algorithm>

#include "platform/gdi/Blit.h"

namespace THEMES::OFFSCREEN {
namespace {

using namespace plat;

// The positive height makes the section bottom-up. A side below 1 gives null from
// CreateDIBSection.
HBITMAP NewDibSection(int width, int height, int bitsPerPixel, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Colours are laid over white before they are stretched, with a copy of the surface stretched two pixels past
// every edge beneath, so that the clear pixels along an edge take the colour beside them rather than black.
bool StretchColours(const CMemorySurface& source, CMemorySurface& target, int width, int height) {
    // The source must be premultiplied, as AlphaBlend takes it so. The result is opaque, and the
    // caller puts the alpha in afterwards.
    const SIZE size = source.GetSize();
    CMemorySurface padded(true);
    if (!padded.SetSize(size.cx, size.cy)) {
        return false;
    }
    BitBlt(padded.GetDC(), 0, 0, size.cx, size.cy, nullptr, 0, 0, WHITENESS);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    SetStretchBltMode(padded.GetDC(), HALFTONE);
    // A 16 by 16 source is drawn here as 20 by 20 from -2, -2, so its colours reach past its own
    // outline. The blend after it lays the source on top at its true size.
    AlphaBlend(padded.GetDC(), -2, -2, size.cx + 4, size.cy + 4, source.GetDC(), 0, 0, size.cx, size.cy, blend);
    AlphaBlend(padded.GetDC(), 0, 0, size.cx, size.cy, source.GetDC(), 0, 0, size.cx, size.cy, blend);
    // The filter is chosen by the destination's mode, so it has to be set on the target as well as
    // on the padded surface.
    SetStretchBltMode(target.GetDC(), HALFTONE);
    return StretchBlt(target.GetDC(), 0, 0, width, height, padded.GetDC(), 0, 0, size.cx, size.cy, SRCCOPY);
}

// The alpha channel stretched as a grey picture and read back as the mean of its colours.
bool StretchAlpha(const CMemorySurface& source, int width, int height, std::vector<BYTE>& alpha) {
    // Both helper surfaces ask for 24 bits, so the alpha values travel as plain colours and are
    // not themselves blended.
    const SIZE size = source.GetSize();
    CMemorySurface grey(false);
    CMemorySurface stretched(false);
    std::vector<BYTE> values;
    if (!source.GetAlpha(values) || !grey.SetSize(size.cx, size.cy) || !grey.SetGrey(values) ||
        !stretched.SetSize(width, height)) {
        return false;
    }
    SetStretchBltMode(stretched.GetDC(), HALFTONE);
    StretchBlt(stretched.GetDC(), 0, 0, width, height, grey.GetDC(), 0, 0, size.cx, size.cy, SRCCOPY);
    std::vector<BYTE> bits;
    if (!stretched.CopyBits(stretched.GetRect(), bits)) {
        return false;
    }
    // The copied rows are padded to four bytes while `alpha` has none: at width 5, row 1 starts at
    // byte 16 of the bits and at entry 5 of `alpha`.
    const int stride = (width * 3 + 3) / 4 * 4;
    alpha.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = &bits[std::size_t(y) * stride + std::size_t(x) * 3];
            alpha[std::size_t(y) * width + x] = static_cast<BYTE>((pixel[0] + pixel[1] + pixel[2]) / 3);
        }
    }
    return true;
}

}  // namespace

CMemorySurface::CMemorySurface(bool make32Bit, bool tryCompatibleFirst)
    : m_make32Bit(make32Bit), m_tryCompatibleFirst(tryCompatibleFirst) {}

CMemorySurface::~CMemorySurface() {
    Destroy();
}

// Without `exact` the surface only grows, on each side separately: 100 by 50 asked for 80 by 60
// becomes 100 by 60. The earlier pixels are lost whenever it is recreated. A request that already
// fits keeps them and leaves the size larger than asked.
bool CMemorySurface::Create(int width, int height, bool exact) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (exact) {
        return (m_bitmap && width == m_width && height == m_height) || Recreate(width, height);
    }
    if (m_bitmap && width <= m_width && height <= m_height) {
        return true;
    }
    return Recreate(std::max(width, m_width), std::max(height, m_height));
}

// The old bitmap goes first, so a failure leaves the surface empty rather than as it was.
bool CMemorySurface::Recreate(int width, int height) {
    Destroy();
    if (m_tryCompatibleFirst) {
        if (HBITMAP compatible = CreateCompatibleBitmap(nullptr, width, height)) {
            // A compatible bitmap has 32 bits whatever m_make32Bit says, and no pointer to its
            // bits is kept.
            Select(compatible, nullptr, 32);
            return true;
        }
    }
    void* bits = nullptr;
    const int bitsPerPixel = m_make32Bit ? 32 : 24;
    HBITMAP section = NewDibSection(width, height, bitsPerPixel, &bits);
    if (!section) {
        return false;
    }
    Select(section, bits, bitsPerPixel);
    return true;
}

// On success the surface owns the bitmap and will free it. The record is read before Destroy, so a
// null handle leaves the present content alone. The bitmap must not be the one held here, which
// Destroy frees.
bool CMemorySurface::AttachBitmap(HBITMAP bitmap) {
    BITMAP record{};
    if (!GetObject(bitmap, sizeof record, &record)) {
        return false;
    }
    Destroy();
    Select(bitmap, record.bmBits, record.bmBitsPixel);
    return true;
}

// Expects no bitmap to be selected: m_previous would otherwise be overwritten, and Detach could
// not restore the context's first bitmap.
void CMemorySurface::Select(HBITMAP bitmap, void* bits, int bitsPerPixel) {
    if (!m_dc) {
        m_dc = CreateCompatibleDC(nullptr);
    }
    m_previous = SelectObject(m_dc, bitmap);
    m_bitmap = bitmap;
    m_bits = bits;
    m_bitsPerPixel = bitsPerPixel;
    m_width = bitmap->width;
    m_height = bitmap->height;
    m_bottomUp = bitmap->bottomUp;
}

// Ownership passes to the caller, or null when nothing is held. The context stays for the next
// Select.
HBITMAP CMemorySurface::Detach() {
    HBITMAP bitmap = m_bitmap;
    if (bitmap) {
        SelectObject(m_dc, m_previous);
    }
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_bits = nullptr;
    m_width = 0;
    m_height = 0;
    return bitmap;
}

void CMemorySurface::Destroy() {
    // Detach comes before DeleteDC because it still selects through the context. Repeated calls do
    // no harm, as null is ignored and m_dc is cleared.
    DeleteObject(Detach());
    if (m_dc) {
        DeleteDC(m_dc);
        m_dc = nullptr;
    }
}

// The target must be another surface, since it is emptied before this one is read.
bool CMemorySurface::ResizeInto(CMemorySurface& target, int width, int height) const {
    if (width < 1 || height < 1 || !m_bitmap) {
        return false;
    }
    target.Destroy();
    // The depth has to be set before SetSize, which creates the bitmap.
    target.SetMake32Bit(m_bitsPerPixel == 32);
    if (!target.SetSize(width, height)) {
        return false;
    }
    if (m_bitsPerPixel != 32) {
        SetStretchBltMode(target.GetDC(), HALFTONE);
        return StretchBlt(target.GetDC(), 0, 0, width, height, m_dc, 0, 0, m_width, m_height, SRCCOPY);
    }
    // An equal size is copied whole, which keeps colours and alpha exactly instead of passing them
    // through white and a filter.
    if (width == m_width && height == m_height) {
        return BitBlt(target.GetDC(), 0, 0, width, height, m_dc, 0, 0, SRCCOPY);
    }
    std::vector<BYTE> alpha;
    // The alpha is written last because the colour stretch overwrites the target's alpha bytes
    // with opaque ones.
    return StretchAlpha(*this, width, height, alpha) && StretchColours(*this, target, width, height) &&
           target.SetAlphaChannel(alpha);
}

}  // namespace THEMES::OFFSCREEN
