#include "platform/toolkit/menu/Menu.h"

#include <map>
#include <mutex>

#include "platform/kernel/Thread.h"
#include "platform/toolkit/menu/MenuData.h"

namespace plat {
namespace {

struct MenuRecord {
    std::vector<detail::MenuItem> items;
    DWORD style = 0;
    UINT_PTR data = 0;
};

struct Menus {
    std::mutex mutex;
    std::map<HMENU, MenuRecord> byHandle;
    std::uintptr_t next = 1;
};

Menus& AllMenus() {
    static auto* menus = new Menus;
    return *menus;
}

// The item that `item` names by command (searching submenus) or by position; the lock is held.
detail::MenuItem* Find(Menus& menus, HMENU menu, UINT item, UINT flags) {
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        return nullptr;
    }
    auto& items = it->second.items;
    if (flags & MF_BYPOSITION) {
        return item < items.size() ? &items[item] : nullptr;
    }
    for (auto& entry : items) {
        if (entry.submenu) {
            if (auto* inner = Find(menus, entry.submenu, item, flags)) {
                return inner;
            }
        } else if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
            return &entry;
        }
    }
    return nullptr;
}

// Replaces the bits of `mask` in the item's flags; returns the previous bits, or -1.
UINT Update(HMENU menu, UINT item, UINT flags, UINT mask) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    detail::MenuItem* entry = Find(menus, menu, item, flags);
    if (!entry) {
        return static_cast<UINT>(-1);
    }
    const UINT previous = entry->flags & mask;
    entry->flags = (entry->flags & ~mask) | (flags & mask);
    return previous;
}

void DestroyLocked(Menus& menus, HMENU menu) {
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        return;
    }
    const auto items = std::move(it->second.items);
    menus.byHandle.erase(it);
    for (const auto& item : items) {
        if (item.submenu) {
            DestroyLocked(menus, item.submenu);
        }
    }
}

// Sets the information that `info` names on the menu and, with MIM_APPLYTOSUBMENUS, on its submenus.
void ApplyInfoLocked(Menus& menus, HMENU menu, const MENUINFO& info) {
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        return;
    }
    if (info.fMask & MIM_STYLE) {
        it->second.style = info.dwStyle;
    }
    if (info.fMask & MIM_MENUDATA) {
        it->second.data = info.dwMenuData;
    }
    if (info.fMask & MIM_APPLYTOSUBMENUS) {
        for (const auto& item : it->second.items) {
            if (item.submenu) {
                ApplyInfoLocked(menus, item.submenu, info);
            }
        }
    }
}

}  // namespace

namespace detail {

std::optional<std::vector<MenuItem>> MenuItems(HMENU menu) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    auto it = menus.byHandle.find(menu);
    return it == menus.byHandle.end() ? std::nullopt : std::optional(it->second.items);
}

DWORD MenuStyle(HMENU menu) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    auto it = menus.byHandle.find(menu);
    return it == menus.byHandle.end() ? 0 : it->second.style;
}

}  // namespace detail

HMENU CreatePopupMenu() {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const auto menu = reinterpret_cast<HMENU>(menus.next++ << 4);
    menus.byHandle.emplace(menu, MenuRecord{});
    return menu;
}

bool DestroyMenu(HMENU menu) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const bool known = menus.byHandle.count(menu) != 0;
    DestroyLocked(menus, menu);
    return known;
}

bool IsMenu(HMENU menu) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    return menus.byHandle.count(menu) != 0;
}

bool AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    detail::MenuItem item;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
    item.id = (flags & MF_POPUP) ? 0 : idOrSubmenu;
    item.submenu = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(idOrSubmenu) : nullptr;
    item.text = text && !(flags & MF_SEPARATOR) ? text : L"";
    it->second.items.push_back(std::move(item));
    return true;
}

bool SetMenuInfo(HMENU menu, const MENUINFO* info) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    if (!info || menus.byHandle.count(menu) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ApplyInfoLocked(menus, menu, *info);
    return true;
}

bool GetMenuInfo(HMENU menu, MENUINFO* info) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    auto it = menus.byHandle.find(menu);
    if (!info || it == menus.byHandle.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (info->fMask & MIM_STYLE) {
        info->dwStyle = it->second.style;
    }
    if (info->fMask & MIM_MENUDATA) {
        info->dwMenuData = it->second.data;
    }
    return true;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    return Update(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    return Update(menu, item, flags, MF_CHECKED);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const detail::MenuItem* entry = Find(menus, menu, item, flags);
    return entry ? entry->flags : static_cast<UINT>(-1);
}

int GetMenuItemCount(HMENU menu) {
    const auto items = detail::MenuItems(menu);
    return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const auto items = detail::MenuItems(menu);
    if (!items || position < 0 || position >= static_cast<int>(items->size()) ||
        (*items)[static_cast<std::size_t>(position)].submenu) {
        return static_cast<UINT>(-1);
    }
    return static_cast<UINT>((*items)[static_cast<std::size_t>(position)].id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    const auto items = detail::MenuItems(menu);
    return items && position >= 0 && position < static_cast<int>(items->size())
               ? (*items)[static_cast<std::size_t>(position)].submenu
               : nullptr;
}

std::wstring GetMenuString(HMENU menu, UINT item, UINT flags) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const detail::MenuItem* entry = Find(menus, menu, item, flags);
    return entry ? entry->text : std::wstring();
}

}  // namespace plat
