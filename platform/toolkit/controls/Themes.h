#pragma once

#include "platform/ui/Messages.h"

namespace plat {

struct HTHEME__;
using HTHEME = HTHEME__*;

// Visual styles do not exist here: no theme is ever open, so callers take their classic drawing paths.
HTHEME OpenThemeData(HWND hwnd, const wchar_t* classList);
bool CloseThemeData(HTHEME theme);
bool IsThemeActive();
bool IsAppThemed();

}  // namespace plat
