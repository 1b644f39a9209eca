#pragma once

#include "platform/toolkit/controls/ListView.h"

namespace plat {

// What a list view tells its parent through WM_NOTIFY.
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);

constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_BEGINDRAG = static_cast<UINT>(-109);
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);
constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);
constexpr UINT LVN_MARQUEEBEGIN = static_cast<UINT>(-156);
constexpr UINT LVN_GETINFOTIPW = static_cast<UINT>(-158);
constexpr UINT LVN_GETDISPINFOW = static_cast<UINT>(-177);

// LVN_ITEMCHANGED (an item of -1: every item) and LVN_BEGINDRAG.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// NM_CLICK, NM_DBLCLK, NM_RCLICK and LVN_ITEMACTIVATE, with the modifier keys held.
constexpr UINT LVKF_ALT = 0x0001;
constexpr UINT LVKF_CONTROL = 0x0002;
constexpr UINT LVKF_SHIFT = 0x0004;

struct NMITEMACTIVATE : NMLISTVIEW {
    UINT uKeyFlags = 0;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};

// LVN_GETDISPINFOW: the parent fills in what `item.mask` asks for (text into the given buffer, or a pointer to its
// own text).
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

// LVN_GETINFOTIPW: the parent writes the tip of `iItem` into the buffer; an empty text shows none.
constexpr DWORD LVGIT_UNFOLDED = 0x0001;

struct NMLVGETINFOTIP {
    NMHDR hdr;
    DWORD dwFlags = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iItem = -1;
    int iSubItem = 0;
    LPARAM lParam = 0;
};

}  // namespace plat
