#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// The window procedure of "SysListView32".
LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::detail
