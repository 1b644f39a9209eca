/*
 * Gives menu handles methods, split by ownership into two classes. CMenuHandle can be copied
 * freely and forwards each call to the free function of the same name in plat, while CMenu adds
 * the lifetime: it destroys what it holds on destruction, on move assignment and before creating
 * or loading another menu. Passing a CMenu where a CMenuHandle or HMENU is expected lends the
 * menu, so the borrowed handle must not be used after the CMenu lets go of it.
 */
#pragma once

#include <string>
#include <utility>

#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"

namespace plat {

// A menu handle with the calls made on it; CMenuHandle owns nothing, CMenu destroys its menu.
class CMenuHandle {
public:
    CMenuHandle(HMENU menu = nullptr) : m_hMenu(menu) {}  // NOLINT: converts from a handle, as the handle is the value
    operator HMENU() const { return m_hMenu; }

    // The plat:: is needed here and below: inside the class the bare name finds the method itself,
    // not the free function.
    bool IsMenu() const { return plat::IsMenu(m_hMenu); }
    bool AppendMenu(UINT flags, UINT_PTR idOrSubmenu = 0, const wchar_t* text = nullptr) const {
        return plat::AppendMenu(m_hMenu, flags, idOrSubmenu, text);
    }
    UINT EnableMenuItem(UINT item, UINT flags) const { return plat::EnableMenuItem(m_hMenu, item, flags); }
    UINT CheckMenuItem(UINT item, UINT flags) const { return plat::CheckMenuItem(m_hMenu, item, flags); }
    bool CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags) const {
        return plat::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
    }
    UINT GetMenuState(UINT item, UINT flags) const { return plat::GetMenuState(m_hMenu, item, flags); }
    int GetMenuItemCount() const { return plat::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return plat::GetMenuItemID(m_hMenu, position); }
    std::wstring GetMenuString(UINT item, UINT flags) const { return plat::GetMenuString(m_hMenu, item, flags); }
    // The result does not own the submenu, and a null handle from the lookup becomes an empty
    // CMenuHandle.
    CMenuHandle GetSubMenu(int position) const { return plat::GetSubMenu(m_hMenu, position); }
    bool GetMenuItemInfo(UINT item, bool byPosition, MENUITEMINFO* info) const {
        return plat::GetMenuItemInfo(m_hMenu, item, byPosition, info);
    }
    bool SetMenuItemInfo(UINT item, bool byPosition, const MENUITEMINFO* info) const {
        return plat::SetMenuItemInfo(m_hMenu, item, byPosition, info);
    }
    int TrackPopupMenu(UINT flags, int x, int y, HWND owner) const {
        return plat::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, nullptr);
    }

    HMENU m_hMenu = nullptr;
};

class CMenu : public CMenuHandle {
public:
    explicit CMenu(HMENU menu = nullptr) : CMenuHandle(menu) {}
    ~CMenu() { DestroyMenu(); }
    // The source is left null, so two destructors never destroy one menu. Declaring the moves also
    // makes CMenu non-copyable.
    CMenu(CMenu&& other) noexcept : CMenuHandle(std::exchange(other.m_hMenu, nullptr)) {}
    CMenu& operator=(CMenu&& other) noexcept {
        // Without this test, a self-move would destroy the very menu it should keep.
        if (this != &other) {
            DestroyMenu();
            m_hMenu = std::exchange(other.m_hMenu, nullptr);
        }
        return *this;
    }

    bool CreatePopupMenu() {
        DestroyMenu();
        m_hMenu = plat::CreatePopupMenu();
        return m_hMenu != nullptr;
    }
    // The menu resources/MENU/<id>.json.
    bool LoadMenu(WORD id) {
        // The old menu goes first, so a failed load leaves the object empty, not holding its
        // earlier menu.
        DestroyMenu();
        m_hMenu = plat::LoadMenu(id);
        return m_hMenu != nullptr;
    }
    // The member is nulled as the handle is passed on, so a repeated call returns false and the
    // destructor then has nothing to do.
    bool DestroyMenu() { return m_hMenu && plat::DestroyMenu(std::exchange(m_hMenu, nullptr)); }
    // The caller takes over the menu and has to see to its destruction.
    HMENU Detach() { return std::exchange(m_hMenu, nullptr); }
};

}  // namespace plat
