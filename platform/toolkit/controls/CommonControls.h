#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// Registers the common controls this layer has (the list view "SysListView32" and its header "SysHeader32", the
// tooltip, trackbar, up-down, tab control and status bar); the program calls it once before it creates them, as with
// the original's common-controls library. Safe to call again.
void InitCommonControls();

constexpr const wchar_t* WC_LISTVIEW = L"SysListView32";
constexpr const wchar_t* WC_HEADER = L"SysHeader32";

// The head of every WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// A key pressed in a control (NM_KEYDOWN), for the parent to see.
constexpr UINT NM_KEYDOWN = static_cast<UINT>(-15);
struct NMKEY {
    NMHDR hdr;
    UINT nVKey = 0;
    UINT uFlags = 0;
};

// Header notifications, sent to the header's parent.
constexpr UINT HDN_ITEMCHANGINGW = static_cast<UINT>(-320);
constexpr UINT HDN_ITEMCHANGEDW = static_cast<UINT>(-321);
constexpr UINT HDI_WIDTH = 0x0001;

struct HDITEM {
    UINT mask = 0;
    int cxy = 0;
};

struct NMHEADER {
    NMHDR hdr;
    int iItem = 0;
    int iButton = 0;
    HDITEM* pitem = nullptr;
};

}  // namespace plat
