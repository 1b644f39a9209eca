#pragma once

#include "platform/gdi/CMemorySurface.h"

// A picture kept for drawing: the bitmap as given, a premultiplied copy when it has alpha, and a copy scaled to
// the draw size once one is set. It draws with per-pixel alpha, a colour key or as it is. Used on one thread.
class CBitmapImage {
public:
    CBitmapImage() = default;
    CBitmapImage(const CBitmapImage&) = delete;
    CBitmapImage& operator=(const CBitmapImage&) = delete;

    // Takes the bitmap, freeing what was held; `transparent` (up to 0xFFFFFF) is a colour key to leave out, a
    // larger value none. Whether a bitmap is held now.
    bool SetBitmap(plat::HBITMAP bitmap, plat::COLORREF transparent = plat::CLR_NONE);
    // The size Draw is mostly asked for: a copy of that size is kept ready.
    void SetDrawSize(int width, int height);
    bool Draw(plat::HDC dc, int x, int y, int width, int height, plat::BYTE constantAlpha) const;
    bool DrawPart(plat::HDC dc, const plat::RECT& destination, plat::BYTE constantAlpha,
                  const plat::RECT& source) const;

    // Null while none is held.
    const plat::BitmapObject* GetBitmap() const { return m_source.GetBitmap(); }
    // Of the bitmap as given.
    int GetWidth() const;
    int GetHeight() const;
    bool HasAlpha() const { return m_alpha; }

private:
    void MakeScaledCopy();
    bool Keyed() const { return m_transparent <= 0xFFFFFF; }

    THEMES::OFFSCREEN::CMemorySurface m_source;
    THEMES::OFFSCREEN::CMemorySurface m_premultiplied;
    THEMES::OFFSCREEN::CMemorySurface m_scaled;
    plat::COLORREF m_transparent = plat::CLR_NONE;
    bool m_alpha = false;
    plat::SIZE m_drawSize{0, 0};
};
