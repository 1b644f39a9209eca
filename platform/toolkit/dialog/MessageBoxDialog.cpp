/*
 * Lays out a message box as a dialog template in memory and supplies the procedure that runs it.
 * MessageBoxTemplate measures the text, puts the icon to its left and a right-aligned row of
 * buttons below, and sizes the dialog around them. The type flags are used twice: for the layout,
 * and in MessageBoxProc, which receives them with WM_INITDIALOG and keeps them in DWLP_USER for
 * later commands. Both sides go through ButtonsOf and IconOf, so a new button set or icon must be
 * added there.
 */
#include "platform/toolkit/dialog/MessageBoxDialog.h"

#include <algorithm>
#include <vector>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

constexpr WORD kIconId = 20;
constexpr WORD kTextId = 0xFFFF;
// Sizes in dialog units.
constexpr LONG kMargin = 7;
constexpr LONG kButtonWidth = 50;
constexpr LONG kButtonHeight = 14;
constexpr LONG kButtonGap = 4;
constexpr LONG kIconSize = 21;

struct Button {
    int id;
    const wchar_t* text;
};

// An unknown button set gets a lone OK, so the list is never empty; the layout relies on that when
// it takes size() - 1.
std::vector<Button> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"}, {IDIGNORE, L"&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}};
        case MB_YESNO:
            return {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, L"&Retry"}, {IDCANCEL, L"Cancel"}};
        case MB_CANCELTRYCONTINUE:
            return {{IDCANCEL, L"Cancel"}, {IDTRYAGAIN, L"&Try Again"}, {IDCONTINUE, L"&Continue"}};
        default:
            return {{IDOK, L"OK"}};
    }
}

int IconOf(UINT type) {
    // The masked value is compared as a whole, since the icon values are not separate bits:
    // MB_ICONWARNING (0x30) contains the bits of both MB_ICONERROR and MB_ICONQUESTION. The result
    // 0 means no icon.
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return IDI_ERROR;
        case MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONWARNING:
            return IDI_WARNING;
        case MB_ICONINFORMATION:
            return IDI_INFORMATION;
        default:
            return 0;
    }
}

// The text's size in dialog units of the message font.
SIZE TextUnits(std::wstring_view text) {
    const LOGFONT font = MessageFont();
    const SIZE base = DialogBaseUnits(GetStockFont(DEFAULT_GUI_FONT));
    const SIZE pixels = MeasureText(font, text);
    // Rounds up so that the text is not cut off: with a base width of 7, 100 pixels give (400 + 6)
    // / 7 = 58 units, about 101 pixels, where 57 would fall just short.
    return {(pixels.cx * 4 + base.cx - 1) / base.cx, (pixels.cy * 8 + base.cy - 1) / base.cy};
}

// Escape and the close box give IDCANCEL where the box has a Cancel button, IDOK for a box with OK alone, and
// nothing otherwise.
int CancelAnswer(UINT type) {
    const auto buttons = ButtonsOf(type);
    if (std::any_of(buttons.begin(), buttons.end(), [](const Button& b) { return b.id == IDCANCEL; })) {
        return IDCANCEL;
    }
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

}  // namespace

DialogTemplate MessageBoxTemplate(std::wstring_view text, std::wstring_view caption, UINT type) {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    dialog.caption = caption;
    dialog.font = DialogFontTemplate{9, 400, false, kFontFace};
    const bool icon = IconOf(type) != 0;
    // 7 without an icon, 7 + 21 + 7 = 35 with one.
    const LONG textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    const SIZE textSize = TextUnits(text);
    if (icon) {
        dialog.items.push_back({L"STATIC",
                                kIconId,
                                L"",
                                WS_VISIBLE | SS_ICON,
                                0,
                                {kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}});
    }
    // SS_NOPREFIX shows an "&" in the message as it is, and keeps the mnemonic search from taking
    // it for a key.
    dialog.items.push_back({L"STATIC",
                            kTextId,
                            std::wstring(text),
                            WS_VISIBLE | SS_NOPREFIX,
                            0,
                            {textLeft, kMargin, textLeft + textSize.cx, kMargin + textSize.cy}});
    const auto buttons = ButtonsOf(type);
    // The last button has no gap after it: three buttons take 3 * 54 - 4 = 158.
    const LONG buttonsWidth = static_cast<LONG>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // The wider row decides. With an icon, a text 100 wide ends at 135 and three buttons need 7 +
    // 158 = 165, so the width is 172.
    const LONG width = std::max(textLeft + textSize.cx, kMargin + buttonsWidth) + kMargin;
    // The taller of text and icon decides: a text 16 high beside an icon puts the buttons at 7 +
    // 21 + 7 = 35.
    const LONG buttonsTop = kMargin + std::max(textSize.cy, icon ? kIconSize : 0) + kMargin;
    // MB_DEFBUTTON2 (0x0100) shifts down to index 1. An index past the end falls back to the last
    // button, so MB_DEFBUTTON3 with two buttons also gives index 1.
    const std::size_t defaultIndex = std::min<std::size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    LONG left = width - kMargin - buttonsWidth;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // WS_GROUP on the first button alone puts all buttons in one group, apart from the icon
        // and text before them, so the arrow keys move among the buttons.
        const DWORD style =
            WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        dialog.items.push_back({L"BUTTON",
                                static_cast<WORD>(buttons[i].id),
                                buttons[i].text,
                                style,
                                0,
                                {left, buttonsTop, left + kButtonWidth, buttonsTop + kButtonHeight}});
        left += kButtonWidth + kButtonGap;
    }
    dialog.rect = {0, 0, width, buttonsTop + kButtonHeight + kMargin};
    return dialog;
}

INT_PTR MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // DWLP_USER holds the flags only once WM_INITDIALOG has stored them, which is why that case
    // reads `lParam` instead.
    const auto type = static_cast<UINT>(GetWindowLongPtr(hwnd, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtr(hwnd, DWLP_USER, lParam);
            // The same test as in the template, so the icon is set only where its control exists.
            if (const int icon = IconOf(static_cast<UINT>(lParam))) {
                SendDlgItemMessage(hwnd, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(icon)), 0);
            }
            const auto defaultId = LOWORD(static_cast<std::uintptr_t>(SendMessage(hwnd, DM_GETDEFID, 0, 0)));
            // A true lParam says that wParam is the handle of the control to focus.
            SendMessage(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hwnd, defaultId)), true);
            // 0 tells the dialog code that the focus is already set and must not move to the first
            // control.
            return 0;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // Escape arrives here as IDCANCEL just as a Cancel button does. In a Yes/No box it
            // maps to 0, so the box stays open until a button is chosen.
            if (id == IDCANCEL) {
                id = CancelAnswer(type);
            }
            // An id without a control in this box, such as IDOK in a Yes/No box, cannot become the
            // answer.
            if (id && GetDlgItem(hwnd, id)) {
                EndDialog(hwnd, id);
            }
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace plat
