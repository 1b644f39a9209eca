#pragma once

// What a row shows: the list's own text and image, or, in an owner-data list, what the parent answers to
// LVN_GETDISPINFOW. Used on the list's thread.

#include <string>

#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

struct RowContent {
    std::wstring text;
    int image = 0;
};

// `mask`: LVIF_TEXT and LVIF_IMAGE, what is wanted.
RowContent ContentOf(HWND hwnd, const ListViewData& data, int index, UINT mask);

}  // namespace plat::detail
