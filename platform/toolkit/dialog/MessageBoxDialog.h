#pragma once

#include "platform/toolkit/dialog/Dialog.h"

namespace plat {

// The dialog procedure of a message box; the box's MB_ type comes as WM_INITDIALOG's lParam.
INT_PTR MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat
