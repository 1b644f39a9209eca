/*
 * Fits an image button out for the page toolbar, storing its image placement per direction and
 * tying the accessible object to the window's messages.
 */
#include "ui/kit/controls/CAdvOptToolbarButton.h"

#include "ui/kit/accessibility/CToolbarButtonAccessibility.h"

namespace NAdvOpt {

using namespace plat;

void CAdvOptToolbarButton::SetHorizontalPlacement(int horizontal) {
    m_horizontal = horizontal;
    SetImagePlacement(m_horizontal, m_vertical);
}

void CAdvOptToolbarButton::SetVerticalPlacement(int vertical) {
    m_vertical = vertical;
    SetImagePlacement(m_horizontal, m_vertical);
}

IAccessible* CAdvOptToolbarButton::CreateAccessible() {
    // The weak pointer is empty unless a shared pointer already owns the button.
    return CToolbarButtonAccessibility::Create(weak_from_this());
}

LRESULT CAdvOptToolbarButton::OnDestroyHook(bool& handled) {
    ReleaseAccessible();
    // Reported as unhandled, since releasing the accessible object does not replace the normal
    // destruction.
    handled = false;
    return 0;
}

LRESULT CAdvOptToolbarButton::OnGetObjectHook(WPARAM wParam, LPARAM lParam, bool& handled) {
    return OnGetObject(wParam, lParam, handled);
}

}  // namespace NAdvOpt
