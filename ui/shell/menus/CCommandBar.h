#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/toolkit/text/Font.h"
#include "ui/kit/controls/KitWindow.h"

// The menu bar: a child across the top of its parent's client area showing the titles of a menu's popups. A click
// on a title opens its popup below it; while one is open, Left and Right (on an item without a submenu) and the
// mouse over another title move to the neighbour's. From the keyboard (through the parent's loop) Alt pressed and
// released alone, or F10, makes the first title hot: Left and Right move, Down or Enter open, Escape leaves; Alt with
// a title's mnemonic opens that popup. The popups' WM_INITMENUPOPUP, WM_MEASUREITEM and WM_DRAWITEM go to the parent,
// and a chosen item's WM_COMMAND is posted to it once the popup has closed.
//
// Threads: the UI thread.
class CCommandBar : public kit::KitWindow {
public:
    CCommandBar() = default;
    ~CCommandBar() override;

    plat::HWND Create(plat::HWND parent, plat::UINT id);
    // The bar shows `menu`'s popups and owns it; the menu before is destroyed.
    void AttachMenu(plat::HMENU menu);
    plat::HMENU GetMenu() const { return m_menu; }
    // The height the bar wants at the parent's top.
    int GetHeight() const;
    // The title of the popup at `index`, in the bar's client coordinates; empty for no such popup.
    plat::RECT GetTitleRect(int index) const;
    // Opens the popup at `index` below its title, from the keyboard with its first item selected, and runs it (and
    // those the user moves on to) until it closes.
    void OpenPopup(int index, bool fromKeyboard);
    // The keys of the menu bar from the parent's message loop, those of the parent and its descendants; true when
    // the bar took the message.
    bool PreTranslateMessage(const plat::MSG& message);
    // The title hot from the keyboard, -1 for none; the popup open, -1 for none.
    int GetHotIndex() const { return m_hot; }
    int GetOpenIndex() const { return m_open; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    static plat::LRESULT MenuFilter(int code, plat::WPARAM wParam, plat::LPARAM lParam);
    bool FilterMenuMessage(const plat::MSG& message);
    void LayOut();
    void Paint(plat::HDC dc);
    int TitleAt(plat::POINT client) const;
    int TitleWithMnemonic(wchar_t letter) const;
    int Neighbour(int index, int step) const;
    void TrackOne(int index, bool fromKeyboard);
    void OnMenuSelect(plat::WPARAM wParam, plat::LPARAM lParam);
    bool OnKeyboardModeKey(const plat::MSG& message);
    void SetHot(int index);
    plat::LRESULT ToParent(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

    plat::HMENU m_menu = nullptr;
    plat::HFONT m_font = nullptr;
    std::vector<plat::RECT> m_titles;
    int m_hot = -1;
    int m_open = -1;
    // While a popup runs: the popup the user moves on to, the menus open (the popup, then its submenus), and whether
    // the item selected last opens a submenu.
    int m_next = -1;
    bool m_nextFromKeyboard = false;
    std::vector<plat::HMENU> m_openMenus;
    bool m_selectedOpensSubmenu = false;
    // Alt is down with no other key since it went down.
    bool m_altAlone = false;
};
