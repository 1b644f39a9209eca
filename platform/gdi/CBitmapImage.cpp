/*
 * Keeps up to three surfaces of one picture and picks among them when drawing. SetBitmap fills the
 * source and, for 32 bits, the premultiplied copy; MakeScaledCopy then derives the third from
 * whichever of the two applies. Draw and DrawPart test the colour key and alpha in the same way: a
 * key wins over alpha, and constantAlpha takes effect only in the alpha case.
 */
#include "platform/gdi/CBitmapImage.h"

#include "platform/gdi/Blit.h"

using namespace plat;

// The surfaces are emptied before the new bitmap is attached, so the bitmap must not be the one
// already held, and a failed call leaves no picture. The draw size is kept for the next picture.
bool CBitmapImage::SetBitmap(HBITMAP bitmap, COLORREF transparent) {
    m_source.Destroy();
    m_premultiplied.Destroy();
    m_scaled.Destroy();
    m_transparent = transparent;
    m_alpha = false;
    if (!m_source.AttachBitmap(bitmap)) {
        return false;
    }
    m_alpha = m_source.GetBitsPerPixel() == 32;
    if (m_alpha) {
        const SIZE size = m_source.GetSize();
        m_premultiplied.SetSize(size.cx, size.cy);
        // SRCCOPY brings the alpha bytes along, which Premultiply needs. The source itself stays
        // as given.
        BitBlt(m_premultiplied.GetDC(), 0, 0, size.cx, size.cy, m_source.GetDC(), 0, 0, SRCCOPY);
        m_premultiplied.Premultiply();
    }
    MakeScaledCopy();
    return true;
}

// May come before or after SetBitmap, since both rebuild the scaled copy; a side of 0 or less just
// drops it.
void CBitmapImage::SetDrawSize(int width, int height) {
    m_drawSize = {width, height};
    MakeScaledCopy();
}

// A picture with alpha is scaled from its premultiplied copy because ResizeInto blends its source
// as premultiplied.
void CBitmapImage::MakeScaledCopy() {
    m_scaled.Destroy();
    if (m_drawSize.cx > 0 && m_drawSize.cy > 0 && m_source.GetBitmap()) {
        (m_alpha ? m_premultiplied : m_source).ResizeInto(m_scaled, m_drawSize.cx, m_drawSize.cy);
    }
}

bool CBitmapImage::Draw(HDC dc, int x, int y, int width, int height, BYTE constantAlpha) const {
    if (!m_source.GetBitmap()) {
        return false;
    }
    const SIZE size = m_source.GetSize();
    const bool scaledFits = m_scaled.GetBitmap() && width == m_drawSize.cx;
    if (m_alpha && !Keyed()) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        if (scaledFits) {
            return AlphaBlend(dc, x, y, width, height, m_scaled.GetDC(), 0, 0, m_drawSize.cx, m_drawSize.cy, blend);
        }
        return AlphaBlend(dc, x, y, width, height, m_premultiplied.GetDC(), 0, 0, size.cx, size.cy, blend);
    }
    // The key is matched against the colours as given, as premultiplying would shift those of
    // translucent pixels away from it.
    if (Keyed()) {
        return TransparentBlt(dc, x, y, width, height, m_source.GetDC(), 0, 0, size.cx, size.cy, m_transparent);
    }
    if (scaledFits) {
        return BitBlt(dc, x, y, width, height, m_scaled.GetDC(), 0, 0, SRCCOPY);
    }
    return BitBlt(dc, x, y, width, height, m_source.GetDC(), 0, 0, SRCCOPY);
}

// The scaled copy is not used here because `from` is in the coordinates of the unscaled picture.
// An empty rectangle on either side gives false from the drawing call.
bool CBitmapImage::DrawPart(HDC dc, const RECT& to, BYTE constantAlpha, const RECT& from) const {
    if (!m_source.GetBitmap()) {
        return false;
    }
    const int width = to.right - to.left;
    const int height = to.bottom - to.top;
    const int sourceWidth = from.right - from.left;
    const int sourceHeight = from.bottom - from.top;
    if (m_alpha && !Keyed()) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        return AlphaBlend(dc, to.left, to.top, width, height, m_premultiplied.GetDC(), from.left, from.top, sourceWidth,
                          sourceHeight, blend);
    }
    if (Keyed()) {
        return TransparentBlt(dc, to.left, to.top, width, height, m_source.GetDC(), from.left, from.top, sourceWidth,
                              sourceHeight, m_transparent);
    }
    return StretchBlt(dc, to.left, to.top, width, height, m_source.GetDC(), from.left, from.top, sourceWidth,
                      sourceHeight, SRCCOPY);
}

int CBitmapImage::GetWidth() const {
    return m_source.GetSize().cx;
}

int CBitmapImage::GetHeight() const {
    return m_source.GetSize().cy;
}
