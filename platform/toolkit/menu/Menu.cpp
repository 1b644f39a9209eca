/*
 * Stores menus as plain records in a process-wide map and implements the calls that build, change,
 * query and destroy them. A submenu is a record of its own, linked from its parent's item by
 * handle, so searches, destruction and style changes follow those handles recursively. One mutex
 * covers all records: the public calls take it once, then use helpers that expect it held. Callers
 * get copies of items, text and flags, not pointers into the records.
 */
#include "platform/toolkit/menu/Menu.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/kernel/Thread.h"
#include "platform/toolkit/menu/MenuData.h"

namespace plat {
namespace {

// One menu: its items in display order, its MNS_* style and the caller's value.
struct MenuRecord {
    std::vector<detail::MenuItem> items;
    DWORD style = 0;
    UINT_PTR data = 0;
};

// The mutex is not recursive, so code holding it must call the helpers that take `menus`, not the
// public functions, which would lock again.
struct Menus {
    std::mutex mutex;
    std::map<HMENU, MenuRecord> byHandle;
    std::uintptr_t next = 1;
};

// Allocated once and not freed, so menus stay reachable while static objects are being destroyed.
Menus& AllMenus() {
    static auto* menus = new Menus;
    return *menus;
}

// Where the item that `item` names by command (searching submenus) or by position is: its menu's items and its
// position there; the lock is held.
struct Place {
    // `items` points into a record, so a Place holds only while the lock is held and that menu is
    // neither erased nor has its items changed; null means not found.
    std::vector<detail::MenuItem>* items = nullptr;
    std::size_t position = 0;
    detail::MenuItem* Item() const { return items ? &(*items)[position] : nullptr; }
};

// A search by position stays in the given menu; a search by command goes depth first in item
// order, so the first item with a duplicated identifier is the one found.
Place Locate(Menus& menus, HMENU menu, UINT item, UINT flags) {
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        return {};
    }
    auto& items = it->second.items;
    if (flags & MF_BYPOSITION) {
        return item < items.size() ? Place{&items, item} : Place{};
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An item that opens a submenu is not matched by command itself, only searched through; a
        // submenu handle without a record finds nothing and the loop moves on.
        if (items[i].submenu) {
            if (const Place inner = Locate(menus, items[i].submenu, item, flags); inner.items) {
                return inner;
            }
        } else if (!(items[i].flags & MF_SEPARATOR) && items[i].id == item) {
            return {&items, i};
        }
    }
    return {};
}

detail::MenuItem* Find(Menus& menus, HMENU menu, UINT item, UINT flags) {
    return Locate(menus, menu, item, flags).Item();
}

// MFS_GRAYED covers both MF_GRAYED and MF_DISABLED. Type and state share one flags word in
// MenuItem, and these two masks keep a change to one from touching the other.
constexpr UINT kStateBits = MFS_GRAYED | MFS_CHECKED;
constexpr UINT kTypeBits = MFT_SEPARATOR | MFT_RADIOCHECK | MFT_OWNERDRAW;

// Fills only the parts `fMask` asks for and leaves the other fields as the caller set them.
void ReadInfo(const detail::MenuItem& entry, MENUITEMINFO& info) {
    if (info.fMask & MIIM_FTYPE) {
        info.fType = entry.flags & kTypeBits;
    }
    if (info.fMask & MIIM_STATE) {
        info.fState = entry.flags & kStateBits;
    }
    if (info.fMask & MIIM_ID) {
        info.wID = static_cast<UINT>(entry.id);
    }
    if (info.fMask & MIIM_SUBMENU) {
        info.hSubMenu = entry.submenu;
    }
    if (info.fMask & MIIM_DATA) {
        info.dwItemData = entry.data;
    }
    if (info.fMask & MIIM_STRING) {
        if (info.dwTypeData && info.cch > 0) {
            // One character is kept for the null: ten characters of text with cch 5 copy four, and
            // cch becomes 4. The test for cch > 0 above keeps the subtraction from wrapping
            // around.
            const std::size_t copied = std::min<std::size_t>(entry.text.size(), info.cch - 1);
            std::copy_n(entry.text.data(), copied, info.dwTypeData);
            info.dwTypeData[copied] = L'\0';
            info.cch = static_cast<UINT>(copied);
        } else {
            info.cch = static_cast<UINT>(entry.text.size());
        }
    }
}

// The counterpart of ReadInfo: parts missing from `fMask` keep their values in the item.
void WriteInfo(const MENUITEMINFO& info, detail::MenuItem& entry) {
    if (info.fMask & MIIM_FTYPE) {
        entry.flags = (entry.flags & ~kTypeBits) | (info.fType & kTypeBits);
    }
    if (info.fMask & MIIM_STATE) {
        entry.flags = (entry.flags & ~kStateBits) | (info.fState & kStateBits);
    }
    if (info.fMask & MIIM_ID) {
        entry.id = info.wID;
    }
    if (info.fMask & MIIM_SUBMENU) {
        entry.submenu = info.hSubMenu;
        // MF_POPUP follows the submenu handle, so the flags GetMenuState returns agree with what
        // GetSubMenu finds. The link alone changes: a submenu replaced here keeps its record.
        entry.flags = info.hSubMenu ? (entry.flags | MF_POPUP) : (entry.flags & ~MF_POPUP);
    }
    if (info.fMask & MIIM_DATA) {
        entry.data = info.dwItemData;
    }
    if (info.fMask & MIIM_STRING) {
        // The text is copied, so the caller's buffer may go afterwards; a null pointer clears it.
        entry.text = info.dwTypeData ? info.dwTypeData : L"";
    }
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
    // With mask 0x0003, flags 0x000A and a request of MF_GRAYED, 0x0002 is returned and 0x0009
    // stored. MF_ENABLED and MF_UNCHECKED are 0, so passing them simply clears the masked bits.
    entry->flags = (entry->flags & ~mask) | (flags & mask);
    return previous;
}

// Expects the lock held; an unknown handle is ignored, which also ends the recursion at a submenu
// that was destroyed earlier.
void DestroyLocked(Menus& menus, HMENU menu) {
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        return;
    }
    // The items are moved out and the record erased before going down, so a menu reached a second
    // time through its submenus is no longer found and is not processed again.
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
    // `info` is passed on unchanged, so the flag carries the change down through all levels, not
    // just the first.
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

// Returns a copy made under the lock, so the caller can walk the items without holding it and does
// not see later changes. An existing menu without items gives an empty vector, not nullopt.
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
    // Handles come from a growing counter, so they are not reused: 0x10, then 0x20, and not null.
    const auto menu = reinterpret_cast<HMENU>(menus.next++ << 4);
    menus.byHandle.emplace(menu, MenuRecord{});
    return menu;
}

bool DestroyMenu(HMENU menu) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    // Taken before destruction, since afterwards the handle is gone either way.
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
    // The largest UINT is past the end of the list, which InsertMenu limits to the item count. No
    // lock is taken here because InsertMenu takes it.
    return InsertMenu(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrSubmenu, text);
}

bool InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!(flags & MF_BYPOSITION)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    detail::MenuItem item;
    // MF_BYPOSITION describes the call, not the item, and is dropped. MFT_RADIOCHECK is not
    // accepted here either; CheckMenuRadioItem or SetMenuItemInfo sets it.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW);
    // `idOrSubmenu` is read one way only: a submenu item gets identifier 0, a command item a null
    // submenu.
    item.id = (flags & MF_POPUP) ? 0 : idOrSubmenu;
    item.submenu = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(idOrSubmenu) : nullptr;
    // For an owner-drawn item the pointer is stored as a number and not read, so it need not point
    // to a string.
    if (flags & MF_OWNERDRAW) {
        item.data = reinterpret_cast<UINT_PTR>(text);
    } else if (text && !(flags & MF_SEPARATOR)) {
        item.text = text;
    }
    auto& items = it->second.items;
    // Position 1 of three items puts the new one second; position 7 becomes 3, the end.
    items.insert(items.begin() + std::min<std::size_t>(position, items.size()), std::move(item));
    return true;
}

// A submenu can go this way only by position, since the search by command does not return items
// that open one.
bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const Place place = Locate(menus, menu, item, flags);
    if (!place.items) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Read before the erase, which destroys the item; the submenu's own record is then removed
    // separately.
    const HMENU submenu = place.Item()->submenu;
    place.items->erase(place.items->begin() + static_cast<std::ptrdiff_t>(place.position));
    if (submenu) {
        DestroyLocked(menus, submenu);
    }
    return true;
}

// The item is looked up before `info` is tested, and both failures give ERROR_INVALID_PARAMETER
// with nothing written.
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const detail::MenuItem* entry = Find(menus, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!info || !entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ReadInfo(*entry, *info);
    return true;
}

bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    detail::MenuItem* entry = Find(menus, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!info || !entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    WriteInfo(*info, *entry);
    return true;
}

bool CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    const Place from = Locate(menus, menu, first, flags);
    const Place to = Locate(menus, menu, last, flags);
    const Place checked = Locate(menus, menu, check, flags);
    // Comparing the item lists makes sure all three are in one menu, as a search by command may
    // find them in different submenus; the range must also run forwards and contain `check`.
    if (!from.items || from.items != to.items || from.items != checked.items || from.position > to.position ||
        checked.position < from.position || checked.position > to.position) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (std::size_t i = from.position; i <= to.position; ++i) {
        auto& entry = (*from.items)[i];
        // Items losing the check keep MFT_RADIOCHECK. With positions 2 to 4 and `check` at 3,
        // items 2 and 4 are unchecked and 3 gets both bits.
        entry.flags &= ~MF_CHECKED;
        if (i == checked.position) {
            entry.flags |= MF_CHECKED | MFT_RADIOCHECK;
        }
    }
    return true;
}

bool SetMenuInfo(HMENU menu, const MENUINFO* info) {
    auto& menus = AllMenus();
    std::lock_guard lock(menus.mutex);
    // An unknown top menu is reported here because ApplyInfoLocked passes over missing menus
    // without an error.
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

// Changes both bits together, so MF_GRAYED alone also clears an earlier MF_DISABLED.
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
    // An empty menu gives 0, which callers can tell from -1 for an unknown handle.
    return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const auto items = detail::MenuItems(menu);
    // Negative positions are refused before the cast to an unsigned index, where they would become
    // huge.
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
    // An empty result can mean a missing item as well as one without text; GetMenuState tells them
    // apart.
    return entry ? entry->text : std::wstring();
}

}  // namespace plat
