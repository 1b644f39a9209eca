#pragma once

#include "platform/toolkit/sheet/SheetState.h"

namespace plat::detail {

// Sends a page a sheet notification; its answer.
LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam = 0);

// Asks the current page to let go (PSN_KILLACTIVE): false when it refuses, true when there is none.
bool LeaveCurrentPage(HWND sheet, SheetState& state);
// Shows page `index`, made on first use, when it accepts (PSN_SETACTIVE); a page that refuses passes the turn on in
// the direction `step` (0: to none). When no page accepts, the current page stays and is told it is active again.
bool EnterPage(HWND sheet, SheetState& state, int index, int step);
// Both, for a move the sheet's user asked for.
bool SelectPage(HWND sheet, SheetState& state, int index, int step);

int IndexOfWindow(const SheetState& state, HWND page);
int IndexOfPage(const SheetState& state, HPROPSHEETPAGE page);
// A wizard page's answer to Back or Next, when it names a page by its template resource; -1 for none.
int IndexOfTemplate(const SheetState& state, LRESULT templateId);

// The page's title: its own with PSP_USETITLE, its template's caption otherwise.
const std::wstring& PageTitle(const PropSheetPageObject& page);

}  // namespace plat::detail
