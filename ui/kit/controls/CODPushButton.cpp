/*
 * Keeps a latch flag that overrides the held-down state; the base class's DrawButton picks it up
 * through the virtual GetFrameIndex at the next repaint.
 */
#include "ui/kit/controls/CODPushButton.h"

#include "platform/ui/Paint.h"

using namespace plat;

void CODPushButton::SetLatched(bool latched) {
    m_latched = latched;
    if (GetHwnd()) {
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

int CODPushButton::GetFrameIndex(const DRAWITEMSTRUCT& item) {
    return m_latched ? 1 : CODButton::GetFrameIndex(item);
}
