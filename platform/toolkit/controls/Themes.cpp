/*
 * Reports that no theme exists; closing succeeds only for the null handle that opening returns.
 */
#include "platform/toolkit/controls/Themes.h"

namespace plat {

HTHEME OpenThemeData(HWND, const wchar_t*) {
    return nullptr;
}

bool CloseThemeData(HTHEME theme) {
    return theme == nullptr;
}

bool IsThemeActive() {
    return false;
}

bool IsAppThemed() {
    return false;
}

}  // namespace plat
