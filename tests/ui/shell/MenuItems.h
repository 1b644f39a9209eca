#pragma once

#include <vector>

#include "platform/toolkit/menu/Menu.h"

namespace test {

// The commands of a popup and of its submenus, in order, separators left out.
inline std::vector<plat::UINT> Commands(plat::HMENU menu) {
    std::vector<plat::UINT> commands;
    for (int i = 0; i < plat::GetMenuItemCount(menu); ++i) {
        if (const plat::HMENU submenu = plat::GetSubMenu(menu, i)) {
            const std::vector<plat::UINT> inner = Commands(submenu);
            commands.insert(commands.end(), inner.begin(), inner.end());
        } else if (plat::GetMenuItemID(menu, i) != 0) {
            commands.push_back(plat::GetMenuItemID(menu, i));
        }
    }
    return commands;
}

inline bool Enabled(plat::HMENU menu, plat::UINT command) {
    return (plat::GetMenuState(menu, command, plat::MF_BYCOMMAND) & plat::MF_GRAYED) == 0;
}

}  // namespace test
