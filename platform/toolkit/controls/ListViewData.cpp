/*
 * Computes where the rows of a list view stand, in client coordinates, from the header's height,
 * the row height, the column widths and the top row. Scrolling is by whole rows: `top` is the
 * index of the first row under the header, and the rectangles and hit tests count from it. The
 * functions take the client height and style as arguments and send no messages, so callers must
 * repaint after changing `top`.
 */
#include "platform/toolkit/controls/ListViewData.h"

#include <algorithm>
#include <numeric>

#include "platform/toolkit/text/SystemParameters.h"
#include "platform/toolkit/text/TextMeasure.h"

namespace plat::detail {
namespace {

LONG TextHeight(HFONT font) {
    LOGFONT description;
    // A font that cannot be described, such as when none was set, is replaced by the system's
    // message font.
    if (!GetFontInfo(font, &description)) {
        description = MessageFont();
    }
    return MeasureFont(description).tmHeight;
}

void ShiftForInsertion(int& row, int index) {
    // A row inserted at the remembered index pushes that row down: 4 becomes 5 for an insertion at
    // 4 but stays for one at 5. The value -1 is left alone, as real indices start at 0.
    if (index <= row) {
        ++row;
    }
}

void ShiftForDeletion(int& row, int index) {
    if (index < row) {
        --row;
    } else if (index == row) {
        row = -1;
    }
}

}  // namespace

void ListViewData::RowInserted(int index) {
    ShiftForInsertion(anchor, index);
    ShiftForInsertion(pendingVisible, index);
}

void ListViewData::RowDeleted(int index) {
    ShiftForDeletion(anchor, index);
    ShiftForDeletion(pendingVisible, index);
}

int ListViewData::Focused() const {
    // The focus is a bit in the row's state and so moves with its row on insertion and deletion;
    // the price is a search through the rows.
    const auto found =
        std::find_if(rows.begin(), rows.end(), [](const ListRow& row) { return row.state & LVIS_FOCUSED; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

LONG ListViewData::RowHeight() const {
    if (measuredHeight > 0) {
        return measuredHeight;
    }
    int imageWidth = 0;
    int imageHeight = 0;
    ImageList_GetIconSize(smallImages, &imageWidth, &imageHeight);
    return std::max<LONG>(TextHeight(font) + 4, imageHeight + 2);
}

LONG ListViewData::HeaderHeight(DWORD style) const {
    return (style & LVS_NOCOLUMNHEADER) ? 0 : TextHeight(font) + 8;
}

int ListViewData::CountPerPage(LONG clientHeight, DWORD style) const {
    // Counts whole rows only: a height of 210 less a header of 24 leaves 186, which is 9 rows of
    // 20. EndOfView rounds up instead and would take in the tenth, partly visible row.
    return std::max<int>(0, (clientHeight - HeaderHeight(style)) / RowHeight());
}

void ListViewData::ClampTop(LONG clientHeight, DWORD style) {
    // With 100 rows and 9 to a page the last top row is 91; a list shorter than a page stays at 0.
    const int last = std::max<int>(0, static_cast<int>(rows.size()) - CountPerPage(clientHeight, style));
    top = std::clamp(top, 0, last);
}

void ListViewData::EnsureVisible(int index, LONG clientHeight, DWORD style) {
    // At least one row is assumed, so that in a very low window the wanted row becomes the top
    // one. The index must be valid, as it is not checked here.
    const int perPage = std::max(1, CountPerPage(clientHeight, style));
    if (index < top) {
        top = index;
    } else if (index >= top + perPage) {
        top = index - perPage + 1;
    }
}

int ListViewData::EndOfView(LONG clientHeight, DWORD style) const {
    const LONG height = RowHeight();
    const LONG rowsArea = std::max<LONG>(0, clientHeight - HeaderHeight(style));
    return std::min(Count(), top + static_cast<int>((rowsArea + height - 1) / height));
}

RECT ListViewData::RowRect(int index, LONG part, DWORD style) const {
    const LONG height = RowHeight();
    const LONG y = HeaderHeight(style) + (index - top) * height;
    const LONG width = std::accumulate(columnWidths.begin(), columnWidths.end(), 0);
    int imageWidth = 0;
    int imageHeight = 0;
    ImageList_GetIconSize(smallImages, &imageWidth, &imageHeight);
    const LONG firstColumn = columnWidths.empty() ? 0 : columnWidths.front();
    switch (part) {
        case LVIR_ICON:
            return {0, y, imageWidth, y + height};
        case LVIR_LABEL:
            // A first column narrower than the image gives an empty label, not one with its right
            // edge before its left.
            return {imageWidth, y, std::max<LONG>(imageWidth, firstColumn), y + height};
        default:
            return {0, y, width, y + height};
    }
}

int ListViewData::RowAt(POINT point, DWORD style) const {
    const LONG y = point.y - HeaderHeight(style);
    const LONG width = std::accumulate(columnWidths.begin(), columnWidths.end(), 0);
    // The header and the space right of the last column belong to no row. The client area's lower
    // edge is not considered.
    if (y < 0 || point.x < 0 || point.x >= width) {
        return -1;
    }
    const int index = top + static_cast<int>(y / RowHeight());
    return index < static_cast<int>(rows.size()) ? index : -1;
}

}  // namespace plat::detail
