/*
 * Does the geometry and pixel work for the picture of dragged rows. CollectDragRows picks the rows
 * near the grab point, DragPictureArea gives the rectangle they fill, and the two pixel functions
 * work on a surface of that size. MakeOpaque belongs before FadeFromGrabPoint, which scales the
 * alpha that it sets.
 */
#include "ui/contacts/lists/DragPicture.h"

#include <algorithm>
#include <cmath>

using namespace plat;

namespace contactsui {

std::vector<DragRow> CollectDragRows(const std::vector<DragRow>& rows, POINT grab, int reach) {
    std::vector<DragRow> near;
    for (const DragRow& row : rows) {
        const bool below = row.rect.top >= grab.y && row.rect.top - grab.y < reach;
        // A row holding the grab point gives a zero or negative difference and so counts. With the
        // grab at y 300 and a reach of 200, a bottom at 110 is near and one at 100 is not.
        const bool above = row.rect.top < grab.y && grab.y - row.rect.bottom < reach;
        if (below || above) {
            near.push_back(row);
        }
    }
    return near;
}

RECT DragPictureArea(const std::vector<DragRow>& rows, int clientWidth, POINT grab, int reach) {
    if (rows.empty() || clientWidth <= 0) {
        return {0, 0, 0, 0};
    }
    // Taking the first top and the last bottom relies on the rows being in top-to-bottom order.
    RECT area{0, rows.front().rect.top, clientWidth, rows.back().rect.bottom};
    if (grab.x > reach) {
        // With width 600, grab x 250 and reach 200 the area runs from 50 to 450.
        area.left = grab.x - reach;
        area.right = std::min<LONG>(clientWidth, area.left + 2 * reach);
    }
    return area;
}

bool FadeFromGrabPoint(THEMES::OFFSCREEN::CMemorySurface& picture, POINT grab, int reach) {
    std::vector<BYTE> bits;
    if (!picture.IsValid() || reach <= 0 || !picture.CopyBits(picture.GetRect(), bits)) {
        return false;
    }
    const SIZE size = picture.GetSize();
    const std::size_t stride = std::size_t(size.cx) * 4;
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const double distance = std::hypot(double(x - grab.x), double(y - grab.y));
            // At a reach of 200, a pixel 50 away keeps 0.75 of each channel, so 200 becomes 150.
            const double weight = (reach - std::min(distance, double(reach))) / reach;
            const BYTE* pixel = &bits[stride * std::size_t(y) + std::size_t(x) * 4];
            const auto weigh = [weight](BYTE value) { return static_cast<BYTE>(std::lround(value * weight)); };
            picture.SetPixelBytes(x, y, weigh(pixel[0]), weigh(pixel[1]), weigh(pixel[2]), weigh(pixel[3]));
        }
    }
    return true;
}

bool MakeOpaque(THEMES::OFFSCREEN::CMemorySurface& picture, const RECT& rect) {
    std::vector<BYTE> alpha;
    if (!picture.GetAlpha(alpha)) {
        return false;
    }
    const SIZE size = picture.GetSize();
    // The loops are clipped to the surface, since a row's rectangle may stick out of the picture
    // and would index past the alpha array.
    for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, size.cy); ++y) {
        for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, size.cx); ++x) {
            alpha[std::size_t(y) * std::size_t(size.cx) + std::size_t(x)] = 255;
        }
    }
    return picture.SetAlphaChannel(alpha);
}

}  // namespace contactsui
