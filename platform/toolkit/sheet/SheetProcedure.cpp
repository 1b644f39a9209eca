/*
 * Runs the sheet's dialog: it turns button clicks, tab notifications and PSM_ messages into page
 * moves, applying, cancelling and ending. WM_INITDIALOG attaches the SheetState to the window and
 * enters the first page; later messages look that state up and go through Handle to Command,
 * TabNotification or SheetRequest. Pages are asked through NotifyPage, and their answers decide
 * whether an action goes on. The state is detached at WM_NCDESTROY.
 */
#include "platform/toolkit/sheet/SheetProcedure.h"

#include <iterator>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/sheet/SheetLayout.h"
#include "platform/toolkit/sheet/SheetPages.h"
#include "platform/toolkit/sheet/WizardButtons.h"
#include "platform/toolkit/sheet/WizardHeader.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// A dialog procedure's own return value only says whether the message was handled; the sender gets
// its answer from DWLP_MSGRESULT.
INT_PTR Answer(HWND sheet, LRESULT value) {
    SetWindowLongPtr(sheet, DWLP_MSGRESULT, value);
    return 1;
}

void End(HWND sheet, SheetState& state, INT_PTR result) {
    state.ended = true;
    state.result = result;
    // A modeless sheet keeps its window. Its owner learns of the end by asking:
    // PSM_GETCURRENTPAGEHWND then answers 0 and PSM_GETRESULT the result.
    if (!(state.flags & PSH_MODELESS)) {
        EndDialog(sheet, result);
    }
}

void UpdateApply(HWND sheet, const SheetState& state) {
    bool changed = false;
    for (const SheetPage& page : state.pages) {
        changed = changed || page.changed;
    }
    EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), changed);
}

// Apply (or OK): the current page lets go, then every page made so far applies, in order; a page that refuses
// keeps the sheet open, shown when it asks for that.
bool Apply(HWND sheet, SheetState& state, bool closing) {
    if (!LeaveCurrentPage(sheet, state)) {
        return false;
    }
    for (size_t i = 0; i < state.pages.size(); ++i) {
        const HWND page = state.pages[i].hwnd;
        // A page never visited has no window to notify, so it takes no part in the apply.
        if (!page) {
            continue;
        }
        // lParam tells the page whether the sheet closes afterwards: true for OK, false for Apply.
        const LRESULT answer = NotifyPage(sheet, page, PSN_APPLY, closing);
        if (answer == PSNRET_INVALID) {
            // Step 0 shows this very page or none; passing the turn on would hide the page that
            // has the bad input.
            EnterPage(sheet, state, static_cast<int>(i), 0);
        }
        // Pages before this one have already applied and are not undone. If the second of three
        // refuses, the third is not asked and the changed marks stay as they are.
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            return false;
        }
    }
    // The marks are cleared only after all pages have accepted, and before UpdateApply, which
    // reads them to disable the button.
    for (SheetPage& page : state.pages) {
        page.changed = false;
    }
    state.applied = true;
    UpdateApply(sheet, state);
    return true;
}

void Cancel(HWND sheet, SheetState& state) {
    // Any answer but 0 keeps the sheet open, and no page has been reset yet.
    if (state.current >= 0 && NotifyPage(sheet, state.pages[state.current].hwnd, PSN_QUERYCANCEL)) {
        return;
    }
    for (const SheetPage& page : state.pages) {
        if (page.hwnd) {
            NotifyPage(sheet, page.hwnd, PSN_RESET);
        }
    }
    // After Apply and then Cancel the result is 1, since the applied changes stand; without an
    // Apply it is 0.
    End(sheet, state, state.applied ? 1 : 0);
}

// Back or Next: the page may stay (-1), name the page to go to by its template, or let the wizard take one step.
void Step(HWND sheet, SheetState& state, UINT code, int step) {
    if (state.current < 0) {
        return;
    }
    const LRESULT answer = NotifyPage(sheet, state.pages[state.current].hwnd, code);
    if (answer == -1) {
        return;
    }
    // An answer that matches no page's template counts as 0, so the wizard takes its ordinary
    // step.
    const int named = answer ? IndexOfTemplate(state, answer) : -1;
    // On page 2, Next goes to 3; on the last page the index equals the page count and SelectPage
    // turns it down. The step is passed on for a named page too, as the direction in which
    // refusals are skipped.
    SelectPage(sheet, state, named >= 0 ? named : state.current + step, step);
}

// Only the current page is asked, and the other pages get no PSN_APPLY from here. Any answer but 0
// keeps the wizard open.
void Finish(HWND sheet, SheetState& state) {
    if (state.current >= 0 && NotifyPage(sheet, state.pages[state.current].hwnd, PSN_WIZFINISH) == 0) {
        End(sheet, state, 1);
    }
}

void Command(HWND sheet, SheetState& state, int id) {
    switch (id) {
        case IDOK:
            if (!state.Wizard() && Apply(sheet, state, true)) {
                End(sheet, state, 1);
            }
            break;
        // Esc and the caption's close button arrive here as well, as the dialog manager turns both
        // into IDCANCEL.
        case IDCANCEL:
            Cancel(sheet, state);
            break;
        case ID_APPLY_NOW:
            Apply(sheet, state, false);
            break;
        case ID_WIZBACK:
            Step(sheet, state, PSN_WIZBACK, -1);
            break;
        case ID_WIZNEXT:
            Step(sheet, state, PSN_WIZNEXT, 1);
            break;
        case ID_WIZFINISH:
            Finish(sheet, state);
            break;
        default:
            break;
    }
}

void Initialise(HWND sheet, SheetState& state) {
    // Must come before EnterPage, as Show places ordinary pages by this stored rectangle.
    state.pageArea = PageArea(sheet, state);
    if (!state.Wizard()) {
        const HWND tab = GetDlgItem(sheet, ID_TABCONTROL);
        for (size_t i = 0; i < state.pages.size(); ++i) {
            std::wstring title = PageTitle(*state.pages[i].page);
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            // Tabs are inserted at their page's index, so a tab's index is the page's index too;
            // TabNotification and Show rely on it.
            SendMessage(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    if (state.callback) {
        state.callback(sheet, PSCB_INITIALIZED, 0);
    }
    // Set before the first page is entered, so that a page choosing its own buttons on
    // PSN_SETACTIVE has the last word.
    if (state.Wizard()) {
        SetWizardButtons(sheet, state, state.wizardButtons);
    }
    // Step 1 lets a start page that refuses pass the turn to the pages after it.
    EnterPage(sheet, state, state.start, 1);
}

// The tab strip asks before it moves (the current page may refuse) and tells after.
INT_PTR TabNotification(HWND sheet, SheetState& state, const NMHDR& header) {
    if (header.code == TCN_SELCHANGING) {
        // A nonzero answer makes the tab control stay on its present tab.
        return Answer(sheet, LeaveCurrentPage(sheet, state) ? 0 : 1);
    }
    if (header.code == TCN_SELCHANGE) {
        const auto index = static_cast<int>(SendMessage(header.hwndFrom, TCM_GETCURSEL, 0, 0));
        // EnterPage and not SelectPage: the current page already let go at TCN_SELCHANGING and
        // would be asked twice.
        if (!EnterPage(sheet, state, index, 0)) {
            // The strip has moved by now, so after a refusal it is set back to the page still
            // shown.
            SendMessage(header.hwndFrom, TCM_SETCURSEL, static_cast<WPARAM>(state.current), 0);
        }
        return 1;
    }
    return 0;
}

void PressButton(HWND sheet, int button) {
    // The order is the meaning: the number in PSM_PRESSBUTTON is an index here, so 2 presses
    // Finish. Numbers outside 0 to 5 do nothing.
    static constexpr int kButtons[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL};
    if (button >= 0 && button < static_cast<int>(std::size(kButtons))) {
        // A simulated click takes the same way through WM_COMMAND as the user's own.
        SendMessage(GetDlgItem(sheet, kButtons[button]), BM_CLICK, 0, 0);
    }
}

INT_PTR SheetRequest(HWND sheet, SheetState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PSM_SETCURSEL: {
            // A page handle in lParam wins over the index in wParam; an unknown handle gives -1,
            // which SelectPage refuses.
            const int index =
                lParam ? IndexOfPage(state, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam);
            return Answer(sheet, SelectPage(sheet, state, index, 0));
        }
        case PSM_CHANGED:
        case PSM_UNCHANGED: {
            const int index = IndexOfWindow(state, reinterpret_cast<HWND>(wParam));
            // A window that is not one of the sheet's pages changes nothing.
            if (index >= 0) {
                state.pages[index].changed = message == PSM_CHANGED;
                UpdateApply(sheet, state);
            }
            return Answer(sheet, 0);
        }
        case PSM_APPLY:
            return Answer(sheet, Apply(sheet, state, false));
        case PSM_SETTITLE:
            // Kept as well as shown, because Show puts this caption back for wizard pages without
            // a title of their own.
            state.caption = reinterpret_cast<const wchar_t*>(lParam);
            SetWindowText(sheet, state.caption);
            return Answer(sheet, 0);
        case PSM_SETWIZBUTTONS:
            SetWizardButtons(sheet, state, static_cast<DWORD>(lParam));
            return Answer(sheet, 0);
        case PSM_PRESSBUTTON:
            PressButton(sheet, static_cast<int>(wParam));
            return Answer(sheet, 0);
        case PSM_GETTABCONTROL:
            return Answer(sheet, reinterpret_cast<LRESULT>(GetDlgItem(sheet, ID_TABCONTROL)));
        case PSM_ISDIALOGMESSAGE:
            return Answer(sheet, IsDialogMessage(sheet, reinterpret_cast<MSG*>(lParam)));
        case PSM_GETCURRENTPAGEHWND:
            return Answer(sheet, state.ended || state.current < 0
                                     ? 0
                                     : reinterpret_cast<LRESULT>(state.pages[state.current].hwnd));
        case PSM_INDEXTOHWND:
            // The answer is 0 both for an index out of range and for a page not made yet.
            return Answer(sheet, wParam < state.pages.size() ? reinterpret_cast<LRESULT>(state.pages[wParam].hwnd) : 0);
        case PSM_HWNDTOINDEX:
            return Answer(sheet, IndexOfWindow(state, reinterpret_cast<HWND>(wParam)));
        case PSM_GETRESULT:
            return Answer(sheet, state.ended ? state.result : -1);
        default:
            return 0;
    }
}

INT_PTR Handle(HWND sheet, SheetState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                Command(sheet, state, LOWORD(wParam));
                return 1;
            }
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            return header && header->idFrom == ID_TABCONTROL ? TabNotification(sheet, state, *header) : 0;
        }
        case WM_PAINT: {
            // Returning 0 leaves the painting to the dialog's default handling.
            if (!ShowsHeader(state)) {
                return 0;
            }
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(sheet, &paint);
            PaintWizardHeader(sheet, dc, state);
            EndPaint(sheet, &paint);
            return 1;
        }
        // The last message a window gets, so no later one needs the state.
        case WM_NCDESTROY:
            DetachSheetState(sheet);
            return 0;
        default:
            // Relies on the PSM_ messages lying between these two values; those SheetRequest does
            // not know answer 0.
            return message >= PSM_SETCURSEL && message <= PSM_GETRESULT
                       ? SheetRequest(sheet, state, message, wParam, lParam)
                       : 0;
    }
}

}  // namespace

INT_PTR SheetProcedure(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto& created = *reinterpret_cast<const std::shared_ptr<SheetState>*>(lParam);
        // The table takes its own share, so the pointer behind lParam need not outlive this
        // message.
        AttachSheetState(sheet, created);
        Initialise(sheet, *created);
        return 0;  // the first page placed the focus
    }
    // The state stays alive for this call even when a handler destroys the sheet.
    const auto state = SheetStateOf(sheet);
    // Messages that come before WM_INITDIALOG or after the detach find no state and are left to
    // the default handling.
    return state ? Handle(sheet, *state, message, wParam, lParam) : 0;
}

}  // namespace plat::detail
