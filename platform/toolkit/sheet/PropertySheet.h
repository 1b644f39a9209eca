#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/dialog/Dialog.h"

namespace plat {

// A page of a property sheet as the sheet keeps it: a copy of its description, made by CreatePropertySheetPage.
struct PropSheetPageObject;
using HPROPSHEETPAGE = PropSheetPageObject*;

struct PROPSHEETPAGE;
using LPFNPSPCALLBACK = UINT (*)(HWND, UINT message, PROPSHEETPAGE* page);

constexpr DWORD PSP_DLGINDIRECT = 0x00000001;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_HASHELP = 0x00000020;
constexpr DWORD PSP_USECALLBACK = 0x00000080;
constexpr DWORD PSP_HIDEHEADER = 0x00000800;
constexpr DWORD PSP_USEHEADERTITLE = 0x00001000;
constexpr DWORD PSP_USEHEADERSUBTITLE = 0x00002000;

// Page callback messages: the page description was copied (PSPCB_ADDREF), its window is about to be made
// (PSPCB_CREATE; 0 keeps the page out), the description is released (PSPCB_RELEASE).
constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

// A page: its dialog template (in memory with PSP_DLGINDIRECT, else the resource `templateId`), its procedure, and
// its texts. The page's WM_INITDIALOG carries a pointer to the sheet's copy of this description.
struct PROPSHEETPAGE {
    DWORD dwFlags = 0;
    WORD templateId = 0;
    const DialogTemplate* pResource = nullptr;
    DLGPROC pfnDlgProc = nullptr;
    const wchar_t* pszTitle = nullptr;
    const wchar_t* pszHeaderTitle = nullptr;
    const wchar_t* pszHeaderSubTitle = nullptr;
    LPARAM lParam = 0;
    LPFNPSPCALLBACK pfnCallback = nullptr;
};

using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT message, LPARAM lParam);

constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_USECALLBACK = 0x00000100;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSH_MODELESS = 0x00000400;
constexpr DWORD PSH_WIZARDCONTEXTHELP = 0x00001000;
constexpr DWORD PSH_WIZARD97 = 0x01000000;
constexpr DWORD PSH_WIZARD = 0x00000020;
constexpr DWORD PSH_USEHBMHEADER = 0x00100000;
constexpr DWORD PSH_HEADER = 0x00080000;
constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;

// Sheet callback messages: the sheet's window exists with its buttons, before its first page is made.
constexpr UINT PSCB_INITIALIZED = 1;

// A sheet: its pages, the one shown first, and in wizard mode the header's bitmap.
struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    const wchar_t* pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
    HPROPSHEETPAGE* phpage = nullptr;
    PFNPROPSHEETCALLBACK pfnCallback = nullptr;
    HBITMAP hbmHeader = nullptr;
};

// The sheet's own controls.
constexpr int ID_APPLY_NOW = 12321;
constexpr int ID_WIZBACK = 12323;
constexpr int ID_WIZNEXT = 12324;
constexpr int ID_WIZFINISH = 12325;
constexpr int ID_WIZHEADERDIVIDER = 12327;
constexpr int ID_TABCONTROL = 12320;

// Notifications a page gets (WM_NOTIFY with a PSHNOTIFY from the sheet); the page answers in DWLP_MSGRESULT.
constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;           // 0 shows the page; -1 passes it by in the direction of travel
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;          // nonzero keeps the page
constexpr UINT PSN_APPLY = PSN_FIRST - 2;               // a PSNRET_ code; lParam true for OK, false for Apply
constexpr UINT PSN_RESET = PSN_FIRST - 3;               // the sheet is cancelled
constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;             // -1 stays on the page
constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;             // -1 stays on the page
constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;           // nonzero keeps the wizard open
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;         // nonzero keeps the sheet open
constexpr UINT PSN_QUERYINITIALFOCUS = PSN_FIRST - 13;  // the control to focus, or 0 for the first tab stop

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;               // the page that refused becomes the current one
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;  // the current page stays

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};

// Requests to the sheet.
constexpr UINT PSM_SETCURSEL = WM_USER + 101;      // wParam index (or lParam a page); false when refused
constexpr UINT PSM_CHANGED = WM_USER + 104;        // wParam the page: Apply is enabled
constexpr UINT PSM_UNCHANGED = WM_USER + 109;      // wParam the page
constexpr UINT PSM_APPLY = WM_USER + 110;          // as the Apply button; false when a page refused
constexpr UINT PSM_SETTITLE = WM_USER + 120;       // lParam the caption
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;  // lParam PSWIZB_ flags
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;    // wParam a PSBTN_ index
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;     // lParam an MSG
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;  // null once the sheet has ended
constexpr UINT PSM_INDEXTOHWND = WM_USER + 130;
constexpr UINT PSM_HWNDTOINDEX = WM_USER + 129;
constexpr UINT PSM_GETRESULT = WM_USER + 135;  // a modeless sheet's result once it ended, else -1

constexpr DWORD PSWIZB_BACK = 0x00000001;
constexpr DWORD PSWIZB_NEXT = 0x00000002;
constexpr DWORD PSWIZB_FINISH = 0x00000004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;
constexpr DWORD PSWIZB_CANCEL = 0x00000010;

constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;

// Copies a page's description (and its in-memory template); the sheet it is given to releases it, else
// DestroyPropertySheetPage does. Null without a procedure or a template.
HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGE* page);
bool DestroyPropertySheetPage(HPROPSHEETPAGE page);

// Shows a sheet of the pages: a tab strip over the pages with OK, Cancel and Apply; or with PSH_WIZARD97 (or
// PSH_WIZARD) a wizard of one page at a time with Back, Next or Finish and Cancel, and with PSH_HEADER a header
// area over the pages that do not hide it (the header bitmap at its right, the page's header title and subtitle).
// A page's window is made when it is first shown, inside the sheet at the size of the largest page. The sheet
// takes the pages and releases them when it is destroyed (or could not be made).
// Modal: 1 when OK or Finish ended the sheet or Apply succeeded before, 0 when it was cancelled, -1 when it could
// not be made. Modeless (PSH_MODELESS): the sheet's window, cast; once it has ended PSM_GETCURRENTPAGEHWND answers
// null, and the owner destroys it.
INT_PTR PropertySheet(const PROPSHEETHEADER* header);

}  // namespace plat
