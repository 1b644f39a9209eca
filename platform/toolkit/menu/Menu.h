#pragma once

#include <string>

#include "platform/ui/Messages.h"

namespace plat {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Menus are data on their own (any thread may build one): items with an identifier or a submenu, text, and the
// grey and check states.
HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
// `idOrSubmenu` is the command identifier, or the submenu with MF_POPUP.
bool AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text);
// Both return the previous state (MF_GRAYED | MF_DISABLED, or MF_CHECKED), or (UINT)-1 for a missing item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP), or (UINT)-1.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// The identifier of the item at a position; (UINT)-1 for a submenu or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
std::wstring GetMenuString(HMENU menu, UINT item, UINT flags);

// Shows the menu as a popup window at a point of the screen and runs a modal loop until an item is chosen (by
// mouse, or with the arrow keys and Enter, or its mnemonic) or the menu is dismissed (Escape, a click outside).
// While the queue is empty the owner gets WM_ENTERIDLE (MSGF_MENU, the popup). The chosen item's WM_COMMAND is
// posted to the owner; with TPM_RETURNCMD it is returned instead. Otherwise nonzero when an item was chosen.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);

}  // namespace plat
