#pragma once

// The rows and layout of one list view, kept by its window. Used on the window's thread only.

#include <string>
#include <vector>

#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/toolkit/text/Font.h"

namespace plat::detail {

struct ListRow {
    std::wstring text;
    int image = 0;
    UINT state = 0;
};

class ListViewData {
public:
    std::vector<ListRow> rows;
    std::vector<int> columnWidths;
    HIMAGELIST smallImages = nullptr;
    DWORD extendedStyle = 0;
    HFONT font = nullptr;
    HWND header = nullptr;
    int top = 0;

    // Row height: the font's line with some room, at least the small images' height with a pixel above and below.
    LONG RowHeight() const;
    LONG HeaderHeight(DWORD style) const;
    int CountPerPage(LONG clientHeight, DWORD style) const;
    // Keeps the top row within the rows that can be scrolled to.
    void ClampTop(LONG clientHeight, DWORD style);
    // Scrolls as little as needed to show row `index` whole.
    void EnsureVisible(int index, LONG clientHeight, DWORD style);
    // The rectangle of a row (LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL) in client coordinates.
    RECT RowRect(int index, LONG part, DWORD style) const;
    // The row at a client point, -1 for none.
    int RowAt(POINT point, DWORD style) const;
};

}  // namespace plat::detail
