/*
 * Makes the pages' windows on demand and moves the sheet from one to another. A move has two
 * halves: the current page is asked to let go, then a target page is created if need be, asked to
 * accept, and shown. SelectPage runs both halves, while callers that have already done the first
 * call EnterPage directly. SheetState holds the outcome: each page's window and the index of the
 * current one, which changes only in Show.
 */
#include "platform/toolkit/sheet/SheetPages.h"

#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/dialog/DialogState.h"
#include "platform/toolkit/sheet/SheetLayout.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// A page is a control-parent child of the sheet, whatever frame its template was drawn with.
DialogTemplate ChildTemplate(const DialogTemplate& dialog) {
    DialogTemplate child = dialog;
    // WS_VISIBLE goes too, so a new page stays unseen until it has accepted PSN_SETACTIVE and Show
    // has placed it.
    child.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER | WS_VISIBLE);
    child.style |= WS_CHILD | DS_CONTROL;
    // Only the copy loses its caption; PageTitle still reads the original for the tab.
    child.caption.clear();
    return child;
}

HWND MakePage(HWND sheet, SheetState& state, int index) {
    if (state.pages[index].hwnd) {
        return state.pages[index].hwnd;
    }
    PropSheetPageObject& object = *state.pages[index].page;
    PROPSHEETPAGE& description = object.description;
    // A page callback that answers 0 to PSPCB_CREATE stops the creation. The null window returned
    // then counts as a refusal in EnterPage, and the next visit tries again.
    if ((description.dwFlags & PSP_USECALLBACK) && description.pfnCallback &&
        !description.pfnCallback(nullptr, PSPCB_CREATE, &description)) {
        return nullptr;
    }
    const HWND page = CreateDialogIndirectParam(ChildTemplate(object.dialog), sheet, description.pfnDlgProc,
                                                reinterpret_cast<LPARAM>(&description));
    state.pages[index].hwnd = page;
    return page;
}

RECT AreaOf(HWND sheet, const SheetState& state, int index) {
    const bool exterior = state.Wizard() && (state.pages[index].page->description.dwFlags & PSP_HIDEHEADER);
    return exterior ? ExteriorPageArea(sheet) : state.pageArea;
}

void Focus(HWND sheet, const SheetState& state, HWND page) {
    if (!state.Wizard() && GetFocus() == GetDlgItem(sheet, ID_TABCONTROL)) {
        return;  // a tab chosen from the strip keeps the strip's focus
    }
    const HWND first = GetNextDlgTabItem(page, nullptr, false);
    auto chosen =
        reinterpret_cast<HWND>(NotifyPage(sheet, page, PSN_QUERYINITIALFOCUS, reinterpret_cast<LPARAM>(first)));
    // The page's answer is used only if it is a window inside the page; otherwise the first tab
    // stop gets the focus.
    if (!chosen || !IsChild(page, chosen)) {
        chosen = first;
    }
    if (chosen) {
        FocusDialogControl(sheet, chosen);
    }
}

void Show(HWND sheet, SheetState& state, int index) {
    const int previous = state.current;
    const HWND page = state.pages[index].hwnd;
    const RECT area = AreaOf(sheet, state, index);
    // The new page is placed and shown above the old one before that is hidden, so the sheet's
    // bare background does not show between them.
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
    ShowWindow(page, SW_SHOWNA);
    // Apply can enter the page that is already current; hiding it here would leave the sheet
    // empty.
    if (previous >= 0 && previous != index) {
        ShowWindow(state.pages[previous].hwnd, SW_HIDE);
    }
    state.current = index;
    const PropSheetPageObject& object = *state.pages[index].page;
    if (state.Wizard()) {
        SetWindowText(sheet, (object.description.dwFlags & PSP_USETITLE) ? object.title : state.caption);
        // The header's texts belong to the page, so they have to be painted anew after each move.
        InvalidateRect(sheet, nullptr, true);
    } else {
        SendMessage(GetDlgItem(sheet, ID_TABCONTROL), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    Focus(sheet, state, page);
}

}  // namespace

LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam) {
    PSHNOTIFY notification;
    notification.hdr.hwndFrom = sheet;
    notification.hdr.code = code;
    notification.lParam = lParam;
    // The notification lives on this stack frame, so it has to be sent, not posted.
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
}

bool LeaveCurrentPage(HWND sheet, SheetState& state) {
    return state.current < 0 || NotifyPage(sheet, state.pages[state.current].hwnd, PSN_KILLACTIVE) == 0;
}

bool EnterPage(HWND sheet, SheetState& state, int index, int step) {
    const int count = static_cast<int>(state.pages.size());
    // With four pages, index 2 and step 1 try pages 2 and 3; step -1 tries 2, 1 and 0. Any answer
    // but 0 is a refusal.
    for (int i = index; i >= 0 && i < count; i += step) {
        const HWND page = MakePage(sheet, state, i);
        if (page && NotifyPage(sheet, page, PSN_SETACTIVE) == 0) {
            Show(sheet, state, i);
            return true;
        }
        // Without this, step 0 would ask the same page forever.
        if (step == 0) {
            break;
        }
    }
    // The current page has usually been sent PSN_KILLACTIVE by now, so it must hear that it stays
    // after all.
    if (state.current >= 0) {
        NotifyPage(sheet, state.pages[state.current].hwnd, PSN_SETACTIVE);
    }
    return false;
}

bool SelectPage(HWND sheet, SheetState& state, int index, int step) {
    // Also catches the -1 of a failed lookup and a step beyond either end.
    if (index < 0 || index >= static_cast<int>(state.pages.size())) {
        return false;
    }
    if (index == state.current) {
        return true;
    }
    return LeaveCurrentPage(sheet, state) && EnterPage(sheet, state, index, step);
}

int IndexOfWindow(const SheetState& state, HWND page) {
    for (size_t i = 0; i < state.pages.size(); ++i) {
        // Pages not yet made have a null window, so a null argument would otherwise match the
        // first of them.
        if (page && state.pages[i].hwnd == page) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IndexOfPage(const SheetState& state, HPROPSHEETPAGE page) {
    for (size_t i = 0; i < state.pages.size(); ++i) {
        if (state.pages[i].page == page) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IndexOfTemplate(const SheetState& state, LRESULT templateId) {
    for (size_t i = 0; i < state.pages.size(); ++i) {
        const PROPSHEETPAGE& description = state.pages[i].page->description;
        // A page with PSP_DLGINDIRECT brings its template in memory and has no resource id to
        // compare.
        if (!(description.dwFlags & PSP_DLGINDIRECT) && description.templateId == templateId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The reference points into the page object and is good only as long as that lives.
const std::wstring& PageTitle(const PropSheetPageObject& page) {
    return (page.description.dwFlags & PSP_USETITLE) ? page.title : page.dialog.caption;
}

}  // namespace plat::detail
