/*
 * Walks the chain of windows beside the owner from its first entry and returns the first one that
 * has the tooltip class and names this owner.
 */
#include "tests/support/OwnedTooltip.h"

#include <string>

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"

namespace test {

using namespace plat;

HWND OwnedTooltip(HWND owner) {
    for (HWND window = GetWindow(owner, GW_HWNDFIRST); window; window = GetWindow(window, GW_HWNDNEXT)) {
        std::wstring name;
        GetClassName(window, &name);
        if (name == TOOLTIPS_CLASS && GetWindow(window, GW_OWNER) == owner) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace test
