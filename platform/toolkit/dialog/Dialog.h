#pragma once

#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Window.h"

namespace plat {

using INT_PTR = std::intptr_t;
// Answers TRUE for a message it handled (the result of most messages then goes in DWLP_MSGRESULT), FALSE to leave
// it to the dialog's default handling.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Window slots of the dialog class.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LONG_PTR));
constexpr int DWLP_USER = static_cast<int>(2 * sizeof(LONG_PTR));
constexpr int DLGWINDOWEXTRA = static_cast<int>(3 * sizeof(LONG_PTR));

constexpr const wchar_t* kDialogClass = L"#32770";

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Creates a modeless dialog: the controls in template order (which is their z-order and tab order) sized from
// dialog units of the template's font (the message font without DS_SETFONT), WM_SETFONT to each, then
// WM_INITDIALOG (wParam: the first tab stop, which gets the focus when the procedure answers TRUE). A template with
// WS_VISIBLE is shown. Null when a control cannot be created.
HWND CreateDialogIndirectParam(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init);
HWND CreateDialogParam(WORD templateId, HWND owner, DLGPROC proc, LPARAM init);

// Runs a modal dialog in a nested message loop: the owner's top-level window is disabled meanwhile and enabled
// again as the dialog ends; while the queue is empty the owner gets WM_ENTERIDLE (MSGF_DIALOGBOX, the dialog).
// Returns what EndDialog was given; 0 when the loop ended otherwise (the dialog or its owner destroyed, or WM_QUIT,
// which is posted again for the loop outside); -1 when the dialog could not be created.
INT_PTR DialogBoxIndirectParam(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxParam(WORD templateId, HWND owner, DLGPROC proc, LPARAM init);
// Ends a modal dialog from any of its handlers: records the result, enables the owner and hides the dialog; the
// loop destroys it.
bool EndDialog(HWND dialog, INT_PTR result);

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Messages whose answer a dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool DialogAnswersDirectly(UINT message);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog manager: keyboard navigation of a dialog (Tab, arrows within a group, Enter to the default button,
// Escape to IDCANCEL, mnemonics) for a message addressed to the dialog or one of its controls, within the limits
// each control sets with WM_GETDLGCODE. Every such message is handled (translated and dispatched when it is not a
// navigation key): true. False for messages of other windows.
bool IsDialogMessage(HWND dialog, MSG* msg);
// The next (or previous) WS_TABSTOP control that is visible and enabled, in z-order, entering children with
// WS_EX_CONTROLPARENT; wraps around.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);
// The next (or previous) visible and enabled control of the group (from a WS_GROUP control to the next) of
// `control`; wraps around within the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous);

// Dialog units to pixels with the dialog's base units: x and widths by the average character width / 4, y and
// heights by the character height / 8.
bool MapDialogRect(HWND dialog, RECT* rect);
// The base units of a font: the average width of the 52 letters, rounded, and the height of a text line.
SIZE DialogBaseUnits(HFONT font);
// The base units of the message font, as MAKELONG(x, y).
LONG GetDialogBaseUnits();

}  // namespace plat
