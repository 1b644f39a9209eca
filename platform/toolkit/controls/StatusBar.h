#pragma once

#include "platform/toolkit/controls/CommonControls.h"

namespace plat {

constexpr const wchar_t* STATUSCLASSNAME = L"msctls_statusbar32";

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
// Common-control styles: the bar sits at its parent's bottom and takes its width unless told otherwise.
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;

constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_SETTEXTW = WM_USER + 11;
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
constexpr UINT SB_GETTEXTW = WM_USER + 13;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;

// SB_SETTEXTW: the part in the low byte of wParam, the drawing type above it. The simple mode's one part.
constexpr WPARAM SBT_NOBORDERS = 0x0100;
constexpr WPARAM SBT_POPOUT = 0x0200;
constexpr WPARAM SBT_OWNERDRAW = 0x1000;
constexpr WPARAM SB_SIMPLEID = 0x00FF;

// The most parts a status bar has.
constexpr std::size_t kMaxStatusParts = 256;

}  // namespace plat
