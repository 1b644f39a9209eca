/*
 * Asks the window's own control object for its laid-out link pieces, so the point follows the
 * current layout; a window of another class gives no point, just like a target without a visible
 * piece.
 */
#include "tests/ui/dialogs/LinkPoint.h"

#include "platform/toolkit/window/WindowObjects.h"
#include "ui/kit/links/CLinkStatic.h"

namespace test {

std::optional<plat::POINT> LinkPoint(plat::HWND link, const std::wstring& target) {
    const auto* control = dynamic_cast<CLinkStatic*>(plat::detail::WindowObjectOf(link));
    if (!control) {
        return std::nullopt;
    }
    for (const kit::LinkItem& item : control->GetLinkText().items) {
        if (item.target == target && item.IsVisible()) {
            return plat::POINT{(item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2};
        }
    }
    return std::nullopt;
}

}  // namespace test
