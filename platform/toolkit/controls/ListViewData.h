#pragma once

// The rows and layout of one list view, kept by its window. Used on the window's thread only.

#include <string>
#include <vector>

#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/toolkit/text/Font.h"

namespace plat::detail {

// An owner-data list keeps only the state of each row: its parent gives the text and image when they are shown.
struct ListRow {
    std::wstring text;
    int image = 0;
    UINT state = 0;
};

// A button held down on the list, until it comes up or a drag begins.
struct ListPress {
    UINT button = 0;  // WM_LBUTTONDOWN or WM_RBUTTONDOWN; 0 when no press is held
    POINT point;
    int item = -1;
    // A plain press on a selected row of several: the others are deselected when the button comes up without a
    // drag, so that a press can drag them all.
    bool deferred = false;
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
    // The row Shift extends a range from; -1 for none.
    int anchor = -1;
    // The height the parent gave owner-drawn rows (WM_MEASUREITEM); 0 until it is asked.
    LONG measuredHeight = 0;
    // A hidden list lays its rows out only when it appears or is asked where they are: their height takes the
    // font's measure, which a list that stays hidden (the log's, all day) need not pay for. Until then it keeps
    // the row it is to bring into view (-1 for none).
    bool layoutPending = false;
    int pendingVisible = -1;
    LVINSERTMARK insertMark;
    ListPress press;
    // Wheel turns not yet worth a whole row.
    int wheel = 0;
    // The info-tip tooltip (LVS_EX_INFOTIP), the row it shows and its text.
    HWND tip = nullptr;
    int tipItem = -1;
    std::wstring tipText;

    int Count() const { return static_cast<int>(rows.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    // The item a message's wParam names, -1 when there is none.
    int IndexOf(WPARAM index) const { return index < static_cast<WPARAM>(Count()) ? static_cast<int>(index) : -1; }
    // The focused row, -1 for none.
    int Focused() const;
    // Keep the rows the anchor and the pending view name across an insertion at `index` and a deletion of `index`
    // (which forgets them when they named it).
    void RowInserted(int index);
    void RowDeleted(int index);

    // Row height: the height the parent measured for owner-drawn rows, else: the font's line with some room, at least
    // the small images' height with a pixel above and below.
    LONG RowHeight() const;
    LONG HeaderHeight(DWORD style) const;
    int CountPerPage(LONG clientHeight, DWORD style) const;
    // Keeps the top row within the rows that can be scrolled to.
    void ClampTop(LONG clientHeight, DWORD style);
    // Scrolls as little as needed to show row `index` whole.
    void EnsureVisible(int index, LONG clientHeight, DWORD style);
    // The rows at least partly in view: [top, the returned end).
    int EndOfView(LONG clientHeight, DWORD style) const;
    // The rectangle of a row (LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL) in client coordinates.
    RECT RowRect(int index, LONG part, DWORD style) const;
    // The row at a client point, -1 for none.
    int RowAt(POINT point, DWORD style) const;
};

}  // namespace plat::detail
