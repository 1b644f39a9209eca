/*
 * The window procedure of the dialog class and the default behaviour behind it. DefDlgProc offers
 * a message to the dialog's own procedure first, and DefaultHandling gets what that leaves: it
 * keeps the focus across activation, tracks the default button, turns closing into Cancel and
 * paints the background. The DialogState these share is attached at WM_NCCREATE and detached at
 * WM_NCDESTROY; outside that span there is none, so handlers test for null.
 */
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/dialog/DialogCreation.h"
#include "platform/toolkit/dialog/DialogState.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// IsChild covers controls at any depth but not the dialog itself, so a focus on the dialog's own
// window counts as outside.
bool Within(HWND dialog, HWND hwnd) {
    return hwnd && IsChild(dialog, hwnd);
}

// Gives the focus back to the control that had it when the dialog was last active, else to the first tab stop.
void RestoreFocus(HWND dialog, detail::DialogState& state) {
    if (Within(dialog, GetFocus())) {
        return;
    }
    // The saved control may have been destroyed since, so it is used only if it still belongs to
    // the dialog.
    HWND target = Within(dialog, state.savedFocus) ? state.savedFocus : GetNextDlgTabItem(dialog, nullptr, false);
    if (target) {
        detail::FocusDialogControl(dialog, target);
    }
}

void SetDefaultId(HWND dialog, detail::DialogState& state, int id) {
    const HWND previous = state.defaultId ? GetDlgItem(dialog, state.defaultId) : nullptr;
    // Recorded even when no control has this id; DM_GETDEFID then still reports it.
    state.defaultId = id;
    const HWND next = GetDlgItem(dialog, id);
    if (previous && previous != next) {
        SendMessage(previous, BM_SETSTYLE, BS_PUSHBUTTON, true);
    }
    // The control itself says whether it is a push button without the default frame. Other
    // controls, and a button that has the frame already, are left as they are.
    if (next && (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
        SendMessage(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, true);
    }
}

void NextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    // With a nonzero low word in lParam, wParam is the control to go to. Otherwise wParam is a
    // direction: nonzero for the previous tab stop, 0 for the next.
    const HWND target = LOWORD(static_cast<std::uintptr_t>(lParam))
                            ? reinterpret_cast<HWND>(wParam)
                            : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
    detail::FocusDialogControl(dialog, target);
}

// A dialog's background is the brush its procedure answers WM_CTLCOLORDLG with, the dialog face by default.
LRESULT EraseBackground(HWND dialog, HDC dc) {
    LRESULT brush = SendMessage(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog));
    if (!brush) {
        // Asked directly, past the dialog procedure, which may have claimed the message without
        // leaving a brush in DWLP_MSGRESULT.
        brush = DefWindowProc(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog));
    }
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(brush));
    return 1;
}

LRESULT DefaultHandling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, detail::DialogState* state) {
    switch (message) {
        case WM_NCCREATE:
            // Takes the state that CreateDialogIndirectParam set out just before creating the
            // window, so that later messages find it.
            if (auto creating = detail::TakeCreatingDialog()) {
                detail::AttachDialogState(hwnd, std::move(creating));
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_ACTIVATE:
            if (state && LOWORD(wParam) == WA_INACTIVE && Within(hwnd, GetFocus())) {
                state->savedFocus = GetFocus();
            } else if (state && LOWORD(wParam) != WA_INACTIVE) {
                RestoreFocus(hwnd, *state);
            }
            return 0;
        case WM_SETFOCUS:
            if (state) {
                RestoreFocus(hwnd, *state);
            }
            return 0;
        case WM_CLOSE:
            // Closing takes the same path as the Cancel button, and the dialog procedure decides
            // what happens; nothing is destroyed here. The control handle is null if the dialog
            // has no IDCANCEL.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
            return 0;
        case WM_GETFONT:
            return state ? reinterpret_cast<LRESULT>(state->font) : 0;
        case DM_GETDEFID:
            // DC_HASDEFID in the high word marks the low word as a valid id; 0 means there is no
            // default.
            return state && state->defaultId ? MAKELPARAM(state->defaultId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            if (state) {
                SetDefaultId(hwnd, *state, static_cast<int>(wParam));
            }
            return 1;
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_NEXTDLGCTL:
            NextControl(hwnd, wParam, lParam);
            return 0;
        case WM_NCDESTROY:
            // A stock font is shared and must stay; a font created for this dialog goes with it.
            // DefDlgProc's own reference keeps `state` valid past the detach below.
            if (state && state->ownsFont) {
                DeleteFont(state->font);
            }
            detail::DetachDialogState(hwnd);
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// For other messages a nonzero return from the procedure just means "handled", and the result is
// read from DWLP_MSGRESULT.
bool DialogAnswersDirectly(UINT message) {
    return message == WM_INITDIALOG || message == WM_GETDLGCODE;
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state stays alive for this call even when the procedure destroys the dialog.
    auto state = detail::DialogStateOf(hwnd);
    const auto proc = state ? reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC)) : nullptr;
    if (proc) {
        // Cleared first, so that a procedure which handles the message without setting a result
        // answers 0 and not the result of an earlier message.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hwnd, message, wParam, lParam);
        if (handled) {
            return DialogAnswersDirectly(message) ? handled : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
        }
        // Unhandled, it has no default action; the 0 tells CreateDialogIndirectParam not to choose
        // the first tab stop for the focus.
        if (message == WM_INITDIALOG) {
            return 0;
        }
    }
    return DefaultHandling(hwnd, message, wParam, lParam, state.get());
}

}  // namespace plat

namespace plat {

// Answers 0 when the dialog has no such control, which the caller cannot tell from a control's own
// 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

}  // namespace plat
