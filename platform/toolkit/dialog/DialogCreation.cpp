/*
 * Builds a dialog window and its controls from a template. The order of steps matters: the font
 * gives the base units, these turn the template's rectangles into pixels, and the controls must
 * all exist before WM_INITDIALOG reaches the dialog procedure. The DialogState made here passes to
 * the window through a thread-local slot, which the window procedure empties with
 * TakeCreatingDialog during creation.
 */
#include <algorithm>
#include <utility>

#include "platform/kernel/MulDiv.h"
#include "platform/kernel/Thread.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/dialog/DialogCreation.h"
#include "platform/toolkit/dialog/DialogState.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// Filled right before CreateWindowEx and emptied by the first taker, so a dialog created inside
// another's set-up does not pick up the wrong state. Each thread has its own.
thread_local std::shared_ptr<detail::DialogState> t_creating;

void RegisterDialogClass() {
    // A static local is initialised once, even when several threads arrive together.
    static const bool registered = [] {
        WNDCLASS dialogClass;
        dialogClass.lpfnWndProc = DefDlgProc;
        dialogClass.cbWndExtra = DLGWINDOWEXTRA;
        dialogClass.lpszClassName = kDialogClass;
        return RegisterClass(&dialogClass);
    }();
    (void)registered;
}

LOGFONT FontOf(const DialogFontTemplate& font) {
    LOGFONT result;
    // Points are 1/72 inch, taken here at 96 pixels to the inch: 8 points give 10.67, rounded to
    // 11. The minus sign asks for the height of the characters rather than of the whole cell.
    result.lfHeight = -MulDiv(font.pointSize, 96, 72);
    result.lfWeight = font.weight;
    result.lfItalic = font.italic ? 1 : 0;
    // Stops one short of the array's size to leave room for the terminator.
    font.face.copy(result.lfFaceName, LF_FACESIZE - 1);
    return result;
}

// Position and size are mapped each on its own, so that a size in dialog units always gives the same pixels.
RECT InPixels(const RECT& units, SIZE base) {
    const LONG x = MulDiv(units.left, base.cx, 4);
    const LONG y = MulDiv(units.top, base.cy, 8);
    // With a base width of 7, a width of 50 units is 87.5, rounded to 88, wherever it starts.
    // Mapping the edges 1 and 51 instead would give 2 and 89, only 87 apart.
    return {x, y, x + MulDiv(units.right - units.left, base.cx, 4), y + MulDiv(units.bottom - units.top, base.cy, 8)};
}

// Centred on the pointer, but kept within the work area as far as it fits.
POINT AroundPointer(LONG width, LONG height) {
    const RECT work = WorkArea();
    const POINT pointer = GetCursorPos();
    // The outer max wins, so a dialog larger than the work area keeps its top left corner visible.
    // In a work area from 0 to 1000, a width of 200 with the pointer at 950 starts at 800, not
    // 850.
    return {std::max(work.left, std::min(pointer.x - width / 2, work.right - width)),
            std::max(work.top, std::min(pointer.y - height / 2, work.bottom - height))};
}

// The dialog's window rectangle: its position is taken from the owner's client area, or the screen; DS_CENTER
// centres it on the screen, DS_CENTERMOUSE on the pointer.
RECT WindowRectOf(const DialogTemplate& dialog, SIZE base, HWND owner) {
    RECT rect = InPixels(dialog.rect, base);
    // The template gives the size of the client area; this adds the frame and caption around it.
    AdjustWindowRectEx(&rect, dialog.style, false, dialog.exStyle);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    POINT origin{rect.left, rect.top};
    if (dialog.style & DS_CENTER) {
        const RECT work = WorkArea();
        origin = {(work.right - work.left - width) / 2, (work.bottom - work.top - height) / 2};
    } else if (dialog.style & DS_CENTERMOUSE) {
        origin = AroundPointer(width, height);
    } else if (owner && !(dialog.style & WS_CHILD)) {
        // A child's position is already relative to its parent; a top-level dialog needs screen
        // coordinates.
        ClientToScreen(owner, &origin);
    }
    return {origin.x, origin.y, origin.x + width, origin.y + height};
}

bool CreateControls(HWND hwnd, const DialogTemplate& dialog, const detail::DialogState& state) {
    for (const auto& item : dialog.items) {
        const RECT r = InPixels(item.rect, state.baseUnits);
        HWND control = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                                      item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd,
                                      item.id, nullptr);
        if (!control) {
            return false;
        }
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), 0);
        // The first control that reports itself as the default button sets the id; later ones find
        // it taken.
        if (!state.defaultId && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            detail::DialogStateOf(hwnd)->defaultId = item.id;
        }
    }
    return true;
}

}  // namespace

namespace detail {

std::shared_ptr<DialogState> TakeCreatingDialog() {
    return std::exchange(t_creating, nullptr);
}

}  // namespace detail

HWND CreateDialogIndirectParam(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init) {
    RegisterDialogClass();
    RegisterSystemClasses();
    auto state = std::make_shared<detail::DialogState>();
    // Without both the font and DS_SETFONT the dialog uses a stock font, which it does not own and
    // must not delete.
    if (dialog.font && (dialog.style & DS_SETFONT)) {
        const LOGFONT font = FontOf(*dialog.font);
        state->font = CreateFontIndirect(&font);
        state->ownsFont = true;
    } else {
        state->font = GetStockFont(DEFAULT_GUI_FONT);
    }
    state->baseUnits = DialogBaseUnits(state->font);
    const RECT rect = WindowRectOf(dialog, state->baseUnits, owner);
    t_creating = state;
    // WS_VISIBLE is held back, so the dialog does not appear until its controls exist and
    // WM_INITDIALOG has run.
    HWND hwnd = CreateWindowEx(dialog.exStyle | WS_EX_CONTROLPARENT, kDialogClass, dialog.caption.c_str(),
                               dialog.style & ~WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, owner, 0, nullptr);
    // Drops the state if creation failed before the window took it.
    t_creating.reset();
    if (!hwnd) {
        if (state->ownsFont) {
            DeleteFont(state->font);
        }
        return nullptr;
    }
    // Messages during the window's creation get default handling. From here on the procedure is
    // called, and it can see WM_SETFONT before WM_INITDIALOG.
    SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (dialog.style & DS_SETFONT) {
        SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), 0);
    }
    if (!CreateControls(hwnd, dialog, *state)) {
        // Destroying the dialog also removes the controls made so far and, at WM_NCDESTROY, its
        // font. The error is set afterwards so that the destruction cannot overwrite it.
        DestroyWindow(hwnd);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(hwnd, nullptr, false);
    if (SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init) && first) {
        // The focus does not move yet: RestoreFocus gives it to this control when the dialog is
        // activated.
        state->savedFocus = first;
    }
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    if (dialog.style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    return hwnd;
}

HWND CreateDialogParam(WORD templateId, HWND owner, DLGPROC proc, LPARAM init) {
    const auto dialog = LoadDialogTemplate(templateId);
    return dialog ? CreateDialogIndirectParam(*dialog, owner, proc, init) : nullptr;
}

}  // namespace plat
