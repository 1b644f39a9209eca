#pragma once

#include <array>

#include "platform/gdi/CMemorySurface.h"

// A skin picture cut into nine slices: four corners of the corner size, the edges between them and the middle.
class CNineSliceBitmap {
public:
    enum Slice { kTopLeft, kTop, kTopRight, kLeft, kMiddle, kRight, kBottomLeft, kBottom, kBottomRight, kSlices };

    // Takes the bitmap and cuts it; false (the bitmap deleted) for none or corners that do not fit twice into it.
    bool Cut(plat::HBITMAP bitmap, int cornerWidth, int cornerHeight);
    plat::RECT GetSlice(Slice slice) const { return m_slices[slice]; }
    int GetCornerWidth() const { return m_cornerWidth; }
    int GetCornerHeight() const { return m_cornerHeight; }
    // The picture cut; its pixels are read through it.
    const THEMES::OFFSCREEN::CMemorySurface& GetSurface() const { return m_surface; }

private:
    THEMES::OFFSCREEN::CMemorySurface m_surface{false};
    std::array<plat::RECT, kSlices> m_slices{};
    int m_cornerWidth = 0;
    int m_cornerHeight = 0;
};
