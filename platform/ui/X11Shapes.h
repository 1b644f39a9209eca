#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include <optional>

#include "platform/gdi/RegionData.h"
#include "platform/ui/FrameBuffer.h"

namespace plat::detail {

// The shapes (SHAPE extension) of one presented X window: the window's region (SetWindowRgn) bounds it, and a
// layered window's pixels are reached by the pointer only where they are not wholly transparent. Where the window
// cannot show alpha (no visual with it), those pixels bound the window too. Only changes go to the server.
class X11Shapes {
public:
    X11Shapes(Display* display, ::Window id, bool layered, bool alphaBounds);

    // The window's region, in window coordinates; none for the whole window.
    void SetRegion(const std::optional<RegionData>& region);
    // A layered window's pixels changed.
    void SetPixels(FrameBuffer& frame);

private:
    void Apply();

    Display* const m_display;
    const ::Window m_id;
    const bool m_alphaBounds;
    std::optional<RegionData> m_region;
    std::optional<RegionData> m_alpha;     // where a layered window's pixels show; nothing before it has any
    std::optional<RegionData> m_bounding;  // as the server has them
    std::optional<RegionData> m_input;
};

}  // namespace plat::detail
