#pragma once

// What a button keeps, shared by its messages and its painting.

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

struct ButtonData {
    UINT check = 0;       // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    bool pushed = false;  // drawn pressed: the mouse or Space holds it down
    bool focused = false;
    bool tracking = false;  // the left button went down on it and is captured
    HFONT font = nullptr;
};

// Paints the button as its type and state say (owner-drawn buttons through WM_DRAWITEM to the parent).
void PaintButton(HWND hwnd, HDC dc, const ButtonData& data);

}  // namespace plat::detail
