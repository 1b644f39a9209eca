#pragma once

#include <array>

#include "platform/ui/Window.h"
#include "ui/kit/drawing/CNineSliceBitmap.h"

// The shape of a skinned window with rounded or cut corners, from a mask picture whose black pixels lie outside
// the window: its four corners and its top and bottom edges, the edges tiled along the window's width.
class CCornerRegions {
public:
    CCornerRegions() = default;
    CCornerRegions(const CCornerRegions&) = delete;
    CCornerRegions& operator=(const CCornerRegions&) = delete;
    ~CCornerRegions() { Release(); }

    // Takes the mask (deleted in any case): corners of a third of its width and half its height, each 1 to 499
    // pixels, else nothing is loaded.
    bool LoadFromMask(plat::HBITMAP mask);
    // The same from a picture already cut.
    bool LoadFromSlices(const CNineSliceBitmap& slices);
    // The window's region at the size (the caller deletes it); null when nothing is loaded.
    plat::HRGN MakeWindowRegion(int width, int height) const;
    // Shapes a live window at the rectangle's size, or its own; false when nothing is loaded.
    bool ApplyToWindow(plat::HWND window, const plat::RECT* rect) const;
    bool IsLoaded() const { return m_parts[0] != nullptr; }
    void Clear() { Release(); }
    void Release();

private:
    enum Part { kTopLeft, kTopRight, kBottomRight, kBottomLeft, kTopEdge, kBottomEdge, kParts };

    std::array<plat::HRGN, kParts> m_parts{};
    int m_cornerWidth = 0;
    int m_cornerHeight = 0;
};
