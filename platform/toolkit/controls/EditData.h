#pragma once

// The state of one edit box, kept by its window. Used on the window's thread only.

#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/controls/EditBalloon.h"
#include "platform/toolkit/controls/EditText.h"
#include "platform/toolkit/text/Font.h"

namespace plat::detail {

struct EditData {
    EditText text;
    HFONT font = nullptr;
    bool modified = false;
    wchar_t passwordChar = L'\u25CF';
    std::wstring cueBanner;
    bool cueWhenFocused = false;
    // The view: pixels scrolled to the left, and the first line shown of a multi-line box.
    LONG scrollX = 0;
    // The room between the box's sides and its text (EM_SETMARGINS).
    LONG leftMargin = 2;
    LONG rightMargin = 2;
    std::size_t firstLine = 0;
    bool dragging = false;
    EditBalloon balloon;
};

// The geometry of the text in the box, in client coordinates.
RECT FormatRect(HWND hwnd, const EditData& data);
LONG LineHeight(const EditData& data);
// The text as shown: a password box shows its password character for each character.
std::wstring Shown(const EditData& data, DWORD style);
POINT PosFromChar(HWND hwnd, const EditData& data, std::size_t index);
// The character boundary nearest to a point.
std::size_t CharFromPos(HWND hwnd, const EditData& data, POINT point);
// Scrolls as little as needed to bring the caret into view.
void ScrollToCaret(HWND hwnd, EditData& data);
// Draws the box: its background from the parent (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC when read-only or
// disabled), its text or its cue banner, and the selection while focused or kept shown.
void PaintEdit(HWND hwnd, const EditData& data, HDC dc);

// Whether every line fits the width of the box (a box without auto-scroll takes no more than it shows).
bool FitsWidth(HWND hwnd, const EditData& data);

}  // namespace plat::detail
