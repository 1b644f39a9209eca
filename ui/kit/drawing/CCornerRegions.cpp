/*
 * Builds a window's region by cutting shapes out of a full rectangle. Loading turns slices of a
 * picture into regions of their black pixels, each in its slice's own coordinates;
 * MakeWindowRegion shifts them to their places and subtracts them. The object owns these part
 * regions until Release or the next LoadFromSlices, whereas the finished region belongs to the
 * caller.
 */
#include "ui/kit/drawing/CCornerRegions.h"

#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace {

constexpr int kMaxCorner = 499;

// The black pixels of the slice, in the slice's own coordinates.
HRGN BlackPixels(const THEMES::OFFSCREEN::CMemorySurface& surface, const RECT& slice) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    HRGN run = CreateRectRgn(0, 0, 0, 0);
    std::vector<BYTE> bits;
    surface.CopyBits(slice, bits);
    const int width = slice.right - slice.left;
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    const auto black = [&](int x, int y) {
        const BYTE* pixel = &bits[std::size_t(y) * stride + std::size_t(x) * 3];
        return (pixel[0] | pixel[1] | pixel[2]) == 0;
    };
    for (int y = 0; y < slice.bottom - slice.top; ++y) {
        for (int x = 0; x < width;) {
            if (!black(x, y)) {
                ++x;
                continue;
            }
            // Each unbroken run becomes one rectangle a pixel high, which takes far fewer region
            // operations than joining single pixels. Black at x 2 to 4 in row 7 gives (2, 7, 5,
            // 8), with right and bottom exclusive.
            const int start = x;
            while (x < width && black(x, y)) {
                ++x;
            }
            SetRectRgn(run, start, y, x, y + 1);
            CombineRgn(region, region, run, RGN_OR);
        }
    }
    DeleteObject(run);
    return region;
}

// The part is shifted back afterwards because the same stored region serves for further tiles and
// later windows, and each call counts on it being in slice coordinates.
void CutAt(HRGN window, HRGN part, int x, int y) {
    OffsetRgn(part, x, y);
    CombineRgn(window, window, part, RGN_DIFF);
    OffsetRgn(part, -x, -y);
}

}  // namespace

bool CCornerRegions::LoadFromMask(HBITMAP mask) {
    BITMAP record{};
    if (!GetObject(mask, sizeof record, &record)) {
        return false;
    }
    CNineSliceBitmap slices;
    return slices.Cut(mask, record.bmWidth / 3, record.bmHeight / 2) && LoadFromSlices(slices);
}

bool CCornerRegions::LoadFromSlices(const CNineSliceBitmap& slices) {
    Release();
    const int width = slices.GetCornerWidth();
    const int height = slices.GetCornerHeight();
    if (width < 1 || width > kMaxCorner || height < 1 || height > kMaxCorner) {
        return false;
    }
    // The order must match Part, since the loop below stores source n as part n.
    const CNineSliceBitmap::Slice sources[] = {CNineSliceBitmap::kTopLeft,     CNineSliceBitmap::kTopRight,
                                               CNineSliceBitmap::kBottomRight, CNineSliceBitmap::kBottomLeft,
                                               CNineSliceBitmap::kTop,         CNineSliceBitmap::kBottom};
    for (int part = 0; part < kParts; ++part) {
        m_parts[part] = BlackPixels(slices.GetSurface(), slices.GetSlice(sources[part]));
    }
    m_cornerWidth = width;
    m_cornerHeight = height;
    return true;
}

HRGN CCornerRegions::MakeWindowRegion(int width, int height) const {
    if (!IsLoaded()) {
        return nullptr;
    }
    const int cw = m_cornerWidth;
    const int ch = m_cornerHeight;
    HRGN window = CreateRectRgn(0, 0, width, height);
    CutAt(window, m_parts[kTopLeft], 0, 0);
    CutAt(window, m_parts[kTopRight], width - cw, 0);
    CutAt(window, m_parts[kBottomRight], width - cw, height - ch);
    CutAt(window, m_parts[kBottomLeft], 0, height - ch);
    // With corners 10 wide and a window 45 wide, tiles go to x 10 and 20. The extra tile after the
    // loop goes to 45 - 20 = 25, overlapping the one at 20 and closing the gap up to the right
    // corner at 35.
    for (int x = cw; x <= width - 2 * cw; x += cw) {
        CutAt(window, m_parts[kTopEdge], x, 0);
        CutAt(window, m_parts[kBottomEdge], x, height - ch);
    }
    // The last tile ends where the right corner begins.
    CutAt(window, m_parts[kTopEdge], width - 2 * cw, 0);
    CutAt(window, m_parts[kBottomEdge], width - 2 * cw, height - ch);
    return window;
}

bool CCornerRegions::ApplyToWindow(HWND window, const RECT* rect) const {
    RECT bounds{};
    if (!IsLoaded() || !IsWindow(window)) {
        return false;
    }
    if (rect) {
        bounds = *rect;
    } else {
        GetWindowRect(window, &bounds);
    }
    HRGN region = MakeWindowRegion(bounds.right - bounds.left, bounds.bottom - bounds.top);
    // Once set, the region belongs to the system, so it is not deleted here.
    return SetWindowRgn(window, region, true) != 0;
}

void CCornerRegions::Release() {
    for (auto& part : m_parts) {
        DeleteObject(part);
        // IsLoaded tests the first handle, so clearing them marks the object empty and also keeps
        // a later Release from deleting them twice.
        part = nullptr;
    }
    m_cornerWidth = m_cornerHeight = 0;
}
