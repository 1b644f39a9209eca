#pragma once

// One open popup of a tracked menu: its items laid out in the popup's client area, the selected one, and how it
// paints. Used on the tracking thread.

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/menu/MenuData.h"

namespace plat::detail {

struct MenuLevel {
    HMENU menu = nullptr;
    std::vector<MenuItem> items;
    std::vector<RECT> rects;
    SIZE size{};
    HWND popup = nullptr;
    int selected = -1;

    // Sizes the items; an owner-drawn item's size comes from the owner's WM_MEASUREITEM.
    void LayOut(HWND owner);
    // The item under a point of the screen, or -1.
    int HitTest(POINT screen) const;
    // The item whose mnemonic (the letter after '&') is `letter`, in any case, or -1.
    int MnemonicItem(wchar_t letter) const;
    // Paints every item; an owner-drawn item is painted by the owner's WM_DRAWITEM.
    void Paint(HDC dc, HWND owner) const;
};

bool IsSelectable(const MenuItem& item);

}  // namespace plat::detail
