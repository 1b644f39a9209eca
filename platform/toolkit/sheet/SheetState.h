#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/sheet/PropertySheet.h"

namespace plat {

struct PropSheetPageObject {
    PROPSHEETPAGE description;  // its texts and template point into the copies below
    DialogTemplate dialog;      // a copy of the in-memory one, or the resource read
    std::wstring title;
    std::wstring headerTitle;
    std::wstring headerSubTitle;
};

namespace detail {

struct SheetPage {
    HPROPSHEETPAGE page = nullptr;
    HWND hwnd = nullptr;  // made when the page is first shown
    bool changed = false;
};

// What a sheet keeps beside its window. It releases its pages as it goes; a modal run holds a share, so that a
// sheet destroyed inside a handler leaves nothing freed behind.
struct SheetState {
    SheetState() = default;
    SheetState(const SheetState&) = delete;
    SheetState& operator=(const SheetState&) = delete;
    ~SheetState();

    bool Wizard() const { return (flags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }

    DWORD flags = 0;
    std::wstring caption;
    PFNPROPSHEETCALLBACK callback = nullptr;
    HBITMAP headerBitmap = nullptr;
    std::vector<SheetPage> pages;
    int start = 0;
    int current = -1;
    RECT pageArea;  // in the sheet's client coordinates
    DWORD wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    HFONT titleFont = nullptr;  // the header title's bold face, owned
    bool applied = false;       // an Apply went through: the sheet's result is 1 even when cancelled later
    bool ended = false;
    INT_PTR result = 0;
};

std::shared_ptr<SheetState> SheetStateOf(HWND sheet);
void AttachSheetState(HWND sheet, std::shared_ptr<SheetState> state);
void DetachSheetState(HWND sheet);

}  // namespace detail
}  // namespace plat
