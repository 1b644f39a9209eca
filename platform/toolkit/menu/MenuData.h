#pragma once

// The items of menus, kept process-wide by handle. Safe on every thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat::detail {

struct MenuItem {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MFT_RADIOCHECK, MFT_OWNERDRAW
    UINT_PTR id = 0;
    HMENU submenu = nullptr;
    std::wstring text;
    UINT_PTR data = 0;  // the caller's value
};

// A copy of the menu's items, empty when there is no such menu.
std::optional<std::vector<MenuItem>> MenuItems(HMENU menu);
// The menu's MNS_* style bits; 0 when there is no such menu.
DWORD MenuStyle(HMENU menu);

}  // namespace plat::detail
