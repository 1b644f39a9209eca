/*
 * Cuts an X window to its region and, for a layered window, to the pixels that show. The region
 * and the alpha region are kept apart; when either is set, both shapes are worked out again from
 * the two, and the server is sent only those that differ from the last ones it was given.
 */
#include "platform/ui/X11Shapes.h"

#include <X11/extensions/shape.h>

#include <vector>

#include "platform/gdi/AlphaRegion.h"

namespace plat::detail {
namespace {

// An absent operand sets no limit, so the other is the answer as it stands.
std::optional<RegionData> Within(std::optional<RegionData> shape, const std::optional<RegionData>& bound) {
    if (!bound) {
        return shape;
    }
    if (!shape) {
        return bound;
    }
    shape->Intersect(*bound);
    return shape;
}

// Sets one of the window's shapes; none gives the window its whole rectangle again.
void SetShape(Display* display, ::Window id, int kind, const std::optional<RegionData>& shape) {
    if (!shape) {
        XShapeCombineMask(display, id, kind, 0, 0, None, ShapeSet);
        return;
    }
    // A region without rectangles still comes through here and leaves the shape empty, the
    // opposite of no region.
    std::vector<XRectangle> rects;
    for (const RECT& r : shape->Rectangles()) {
        rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                         static_cast<unsigned short>(r.right - r.left), static_cast<unsigned short>(r.bottom - r.top)});
    }
    // YXBanded promises the server sorted, banded rectangles, so Rectangles() has to yield them in
    // that order.
    XShapeCombineRectangles(display, id, kind, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet, YXBanded);
}

}  // namespace

X11Shapes::X11Shapes(Display* display, ::Window id, bool layered, bool alphaBounds)
    : m_display(display), m_id(id), m_alphaBounds(alphaBounds) {
    // An engaged m_alpha is also what marks the window as layered for SetPixels.
    if (layered) {
        m_alpha.emplace();
        Apply();
    }
}

void X11Shapes::SetRegion(const std::optional<RegionData>& region) {
    if (region != m_region) {
        m_region = region;
        Apply();
    }
}

void X11Shapes::SetPixels(FrameBuffer& frame) {
    if (m_alpha) {
        m_alpha = AlphaRegion(frame.Pixels(), frame.Width(), frame.Height());
        Apply();
    }
}

void X11Shapes::Apply() {
    const std::optional<RegionData> input = Within(m_region, m_alpha);
    const std::optional<RegionData> bounding = m_alphaBounds ? input : m_region;
    if (bounding != m_bounding) {
        SetShape(m_display, m_id, ShapeBounding, bounding);
        m_bounding = bounding;
    }
    if (input != m_input) {
        SetShape(m_display, m_id, ShapeInput, input);
        m_input = input;
    }
}

}  // namespace plat::detail
