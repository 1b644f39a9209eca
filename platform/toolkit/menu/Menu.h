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
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT MF_HILITE = 0x0080;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_GRAYED = MF_GRAYED | MF_DISABLED;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;

// An item's parts, those of fMask. GetMenuItemInfo copies the text into dwTypeData (cch characters with the
// terminating null, cut to fit) and sets cch to its length; with no buffer it only sets cch.
struct MENUITEMINFO {
    UINT cbSize = sizeof(MENUITEMINFO);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    UINT_PTR dwItemData = 0;
    wchar_t* dwTypeData = nullptr;
    UINT cch = 0;
};

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Sent to the owner of a tracked menu: before a popup opens (wParam the menu, LOWORD(lParam) its position in the
// parent), when the selection moves (LOWORD(wParam) the command, or the position of a submenu item; HIWORD the
// item's flags with MF_HILITE; lParam the menu; 0xFFFF and no menu when the menu closes), and for the chosen item
// of a menu with MNS_NOTIFYBYPOS (wParam its position, lParam its menu) instead of WM_COMMAND.
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCOMMAND = 0x0126;

constexpr DWORD MIM_STYLE = 0x0010;
constexpr DWORD MIM_MENUDATA = 0x0008;
constexpr DWORD MIM_APPLYTOSUBMENUS = 0x80000000;
constexpr DWORD MNS_NOTIFYBYPOS = 0x08000000;

struct MENUINFO {
    DWORD cbSize = sizeof(MENUINFO);
    DWORD fMask = 0;
    DWORD dwStyle = 0;
    UINT_PTR dwMenuData = 0;
};

struct TPMPARAMS {
    UINT cbSize = sizeof(TPMPARAMS);
    RECT rcExclude{};
};

// Menus are data on their own (any thread may build one): items with an identifier or a submenu, text, and the
// grey and check states.
HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
// `idOrSubmenu` is the command identifier, or the submenu with MF_POPUP. With MF_OWNERDRAW, `text` is instead the
// caller's value for the item, which the owner's WM_MEASUREITEM and WM_DRAWITEM carry.
bool AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text);
// The same before the item at `position`, which `flags` must name by MF_BYPOSITION; past the last item it appends.
bool InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text);
// Takes the item out of its menu (by command, searching the submenus, or MF_BYPOSITION); a submenu it opened is
// destroyed with it.
bool DeleteMenu(HMENU menu, UINT item, UINT flags);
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
// The item by command (searching submenus) or, with `byPosition`, by position.
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info);
bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info);
// Checks `check` as a radio item (MFT_RADIOCHECK) and unchecks the others of first..last, all of one menu.
bool CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The style (MIM_STYLE) and the caller's value (MIM_MENUDATA) of a menu; MIM_APPLYTOSUBMENUS sets them on every
// submenu too.
bool SetMenuInfo(HMENU menu, const MENUINFO* info);
bool GetMenuInfo(HMENU menu, MENUINFO* info);

// Shows the menu as a popup window at a point of the screen (placed by the TPM_*ALIGN flags) and runs a modal loop
// until an item is chosen (by mouse, or with the arrow keys and Enter, or its mnemonic) or the menu is dismissed
// (Escape, a click outside, WM_CANCELMODE to a menu window). Submenus open on hover, the right arrow, Enter or their
// mnemonic; the left arrow and Escape close them. While the queue is empty the owner gets WM_ENTERIDLE
// (MSGF_MENU, the popup). Each message the loop takes is first offered to the thread's message filters
// (CallMsgFilter with MSGF_MENU); one a filter takes is dropped. The chosen item's WM_COMMAND (or WM_MENUCOMMAND) is
// posted to the owner; with TPM_RETURNCMD its command is returned instead and nothing is posted. Otherwise nonzero when
// an item was chosen. TPM_NONOTIFY sends no message to the owner.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// The same, keeping the menu off `params->rcExclude` (beside it, or below/above it with TPM_VERTICAL).
int TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Ends the menu this thread tracks as a dismissal; false when it tracks none.
bool EndMenu();

}  // namespace plat
