#pragma once

#include "platform/toolkit/dialog/Dialog.h"

namespace plat::detail {

// The procedure of a sheet's dialog; its WM_INITDIALOG carries a pointer to the shared_ptr of its SheetState.
INT_PTR SheetProcedure(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::detail
