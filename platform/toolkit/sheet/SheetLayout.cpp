/*
 * Turns the sizes of a sheet's pages into the sheet's dialog template, and later finds where a
 * page sits in the live window. SheetTemplate measures the largest page and stacks the controls of
 * wizard or tabbed mode around it in dialog units. PageArea and ExteriorPageArea need the window
 * made from that template, and answer in client pixels. Both stages use the same margins and
 * header test, so they have to change together.
 */
#include "platform/toolkit/sheet/SheetLayout.h"

#include <algorithm>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

constexpr LONG kMargin = 7;
constexpr LONG kHeaderHeight = 36;
constexpr LONG kTabStrip = 16;
constexpr LONG kButtonWidth = 50;
constexpr LONG kButtonHeight = 14;
constexpr LONG kButtonGap = 4;
// The id ties the line placed by AddWizardControls to ExteriorPageArea, which looks it up again to
// learn where the buttons begin.
constexpr int kBottomDivider = 12326;

// Width and height grow separately, so the result may match no single page: 200x100 and 150x120
// give 200x120. Without pages it is 0x0.
SIZE LargestPage(const SheetState& state) {
    SIZE size{0, 0};
    for (const SheetPage& page : state.pages) {
        const RECT& rect = page.page->dialog.rect;
        size.cx = std::max(size.cx, rect.right - rect.left);
        size.cy = std::max(size.cy, rect.bottom - rect.top);
    }
    return size;
}

DialogItemTemplate Item(const wchar_t* className, int id, const wchar_t* text, DWORD style, RECT rect) {
    DialogItemTemplate item;
    item.className = className;
    item.id = static_cast<WORD>(id);
    item.text = text;
    item.style = style | WS_VISIBLE;
    item.rect = rect;
    return item;
}

DialogItemTemplate Button(int id, const wchar_t* text, LONG x, LONG y, DWORD style = WS_TABSTOP) {
    return Item(L"BUTTON", id, text, style, {x, y, x + kButtonWidth, y + kButtonHeight});
}

// Looks at the sheet's flags alone: a page with PSP_HIDEHEADER does not give the header's room
// back, it is laid over it.
bool HasHeader(const SheetState& state) {
    return (state.flags & PSH_HEADER) && (state.flags & PSH_WIZARD97);
}

// Back and Next side by side, Finish in Next's place (one of the two shows), Cancel apart at the right.
void AddWizardControls(DialogTemplate& dialog, const SheetState& state, SIZE page) {
    // A 200x100 page without a header gives width 214, the line at 114, buttons at 121, Cancel at
    // 157, Next at 99, Back at 49 and height 142. A header moves pageTop from 7 to 43, and all
    // below it down by 36.
    const LONG width = page.cx + 2 * kMargin;
    const LONG pageTop = HasHeader(state) ? kHeaderHeight + kMargin : kMargin;
    const LONG line = pageTop + page.cy + kMargin;
    const LONG buttons = line + kMargin;
    if (HasHeader(state)) {
        dialog.items.push_back(
            Item(L"STATIC", ID_WIZHEADERDIVIDER, L"", SS_ETCHEDHORZ, {0, kHeaderHeight, width, kHeaderHeight + 1}));
    }
    dialog.items.push_back(Item(L"STATIC", kBottomDivider, L"", SS_ETCHEDHORZ, {0, line, width, line + 1}));
    const LONG cancel = width - kMargin - kButtonWidth;
    const LONG next = cancel - 2 * kButtonGap - kButtonWidth;
    dialog.items.push_back(Button(ID_WIZBACK, L"< &Back", next - kButtonWidth, buttons));
    dialog.items.push_back(Button(ID_WIZNEXT, L"&Next >", next, buttons, WS_TABSTOP | BS_DEFPUSHBUTTON));
    DialogItemTemplate finish = Button(ID_WIZFINISH, L"Finish", next, buttons);
    // Finish has the same rectangle as Next, so it starts hidden until SetWizardButtons swaps the
    // two.
    finish.style &= ~WS_VISIBLE;
    dialog.items.push_back(finish);
    dialog.items.push_back(Button(IDCANCEL, L"Cancel", cancel, buttons));
    dialog.rect = {0, 0, width, buttons + kButtonHeight + kMargin};
}

void AddTabbedControls(DialogTemplate& dialog, SIZE page) {
    // A 200x100 page gives width 218, a tab control from 7,7 to 211,127, buttons at 134, then
    // Apply at 161, Cancel at 107 and OK at 53.
    const LONG width = page.cx + 4 + 2 * kMargin;
    const LONG tabBottom = kMargin + kTabStrip + page.cy + 4;
    dialog.items.push_back(
        Item(WC_TABCONTROL, ID_TABCONTROL, L"", WS_TABSTOP, {kMargin, kMargin, width - kMargin, tabBottom}));
    const LONG buttons = tabBottom + kMargin;
    const LONG apply = width - kMargin - kButtonWidth;
    const LONG cancel = apply - kButtonGap - kButtonWidth;
    dialog.items.push_back(
        Button(IDOK, L"OK", cancel - kButtonGap - kButtonWidth, buttons, WS_TABSTOP | BS_DEFPUSHBUTTON));
    dialog.items.push_back(Button(IDCANCEL, L"Cancel", cancel, buttons));
    dialog.items.push_back(Button(ID_APPLY_NOW, L"&Apply", apply, buttons, WS_TABSTOP | WS_DISABLED));
    dialog.rect = {0, 0, width, buttons + kButtonHeight + kMargin};
}

}  // namespace

DialogTemplate SheetTemplate(const SheetState& state) {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    dialog.caption = state.caption;
    if (!state.pages.empty()) {
        const DialogTemplate& first = state.pages.front().page->dialog;
        // Dialog units scale with the font, so the measured page sizes hold in the sheet only if
        // it uses the pages' font.
        if ((first.style & DS_SETFONT) && first.font) {
            dialog.style |= DS_SETFONT;
            dialog.font = first.font;
        }
    }
    const SIZE page = LargestPage(state);
    if (state.Wizard()) {
        AddWizardControls(dialog, state, page);
    } else {
        AddTabbedControls(dialog, page);
    }
    return dialog;
}

RECT PageArea(HWND sheet, const SheetState& state) {
    if (!state.Wizard()) {
        const HWND tab = GetDlgItem(sheet, ID_TABCONTROL);
        RECT area;
        GetClientRect(tab, &area);
        // With wParam 0 the control cuts its own rectangle down to the part left for a page.
        SendMessage(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&area));
        MapWindowPoints(tab, sheet, reinterpret_cast<POINT*>(&area), 2);
        return area;
    }
    const LONG top = HasHeader(state) ? kHeaderHeight + kMargin : kMargin;
    const SIZE page = LargestPage(state);
    RECT area{kMargin, top, kMargin + page.cx, top + page.cy};
    // Until here the area is in dialog units, {7, 7, 207, 107} for a 200x100 page without a
    // header; the sheet's font decides the pixels.
    MapDialogRect(sheet, &area);
    return area;
}

// A wizard page that hides the header covers everything above the line over the buttons.
RECT ExteriorPageArea(HWND sheet) {
    RECT client;
    GetClientRect(sheet, &client);
    RECT line;
    GetWindowRect(GetDlgItem(sheet, kBottomDivider), &line);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&line), 2);
    return {0, 0, client.right, line.top};
}

}  // namespace plat::detail
