/*
 * Keeps three things in step: the top row in `data.top`, the scroll bar and the picture on screen.
 * Bar messages, the wheel and pixel scrolling all work out a wanted top row and pass it to
 * ScrollToRow, which alone clamps it and repaints if it moved. While the window is hidden,
 * Relayout and ScrollIntoView only record work in `layoutPending` and `pendingVisible`, and
 * SettleLayout carries it out later.
 */
#include "platform/toolkit/controls/ListViewScrolling.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/ui/Paint.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

constexpr int kWheelRows = 3;

// The bar shows the rows as its range, a page of them as its page and the top row as its position; it appears while
// the rows do not fit.
void UpdateScrollBar(HWND hwnd, const ListViewData& data) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = data.Count() - 1;
    // A negative row count would turn into a huge page when cast to unsigned, hence the floor of
    // 0.
    info.nPage = static_cast<UINT>(std::max(0, data.CountPerPage(ClientHeightOf(hwnd), StyleOf(hwnd))));
    info.nPos = data.top;
    SetScrollInfo(hwnd, SB_VERT, &info, true);
}

// The row the thumb stands at: the message carries 16 bits of it, the bar the whole.
int ThumbRow(HWND hwnd, WPARAM wParam) {
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(hwnd, SB_VERT, &info);
    // The bar's full position is used only if its low 16 bits match the message. For row 70000 the
    // message carries 4464, which matches, so 70000 is returned; on a mismatch the message's own
    // value counts.
    return LOWORD(static_cast<std::uintptr_t>(info.nTrackPos)) == HIWORD(wParam) ? info.nTrackPos : HIWORD(wParam);
}

}  // namespace

LONG ClientHeightOf(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return client.bottom;
}

void Relayout(HWND hwnd, ListViewData& data) {
    if (!IsWindowVisible(hwnd)) {
        data.layoutPending = true;
        return;
    }
    SettleLayout(hwnd, data);
}

void SettleLayout(HWND hwnd, ListViewData& data) {
    data.layoutPending = false;
    data.ClampTop(ClientHeightOf(hwnd), StyleOf(hwnd));
    // Taken and reset in one step so that the row is brought into view only once. It is checked
    // afterwards because rows may have gone since it was noted.
    const int index = std::exchange(data.pendingVisible, -1);
    if (data.Valid(index)) {
        data.EnsureVisible(index, ClientHeightOf(hwnd), StyleOf(hwnd));
    }
    // Comes after both adjustments of the top row, as the bar's position is copied from it.
    UpdateScrollBar(hwnd, data);
    InvalidateRect(hwnd, nullptr, true);
}

void ScrollToRow(HWND hwnd, ListViewData& data, int top) {
    const int before = data.top;
    data.top = top;
    data.ClampTop(ClientHeightOf(hwnd), StyleOf(hwnd));
    // Compared after clamping, so scrolling further at either end repaints nothing. Callers may
    // therefore pass rows out of range, such as -1 from SB_LINEUP at the top or Count() from
    // SB_BOTTOM.
    if (data.top != before) {
        UpdateScrollBar(hwnd, data);
        InvalidateRect(hwnd, nullptr, true);
    }
}

void ScrollIntoView(HWND hwnd, ListViewData& data, int index) {
    if (!IsWindowVisible(hwnd)) {
        data.layoutPending = true;
        // Only one row is remembered: a later call while hidden replaces it.
        data.pendingVisible = index;
        return;
    }
    const int before = data.top;
    data.EnsureVisible(index, ClientHeightOf(hwnd), StyleOf(hwnd));
    if (data.top != before) {
        UpdateScrollBar(hwnd, data);
        InvalidateRect(hwnd, nullptr, true);
    }
}

int PageRows(HWND hwnd, const ListViewData& data) {
    return std::max(1, data.CountPerPage(ClientHeightOf(hwnd), StyleOf(hwnd)));
}

void OnVScroll(HWND hwnd, ListViewData& data, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollToRow(hwnd, data, data.top - 1);
            break;
        case SB_LINEDOWN:
            ScrollToRow(hwnd, data, data.top + 1);
            break;
        case SB_PAGEUP:
            ScrollToRow(hwnd, data, data.top - PageRows(hwnd, data));
            break;
        case SB_PAGEDOWN:
            ScrollToRow(hwnd, data, data.top + PageRows(hwnd, data));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollToRow(hwnd, data, ThumbRow(hwnd, wParam));
            break;
        case SB_TOP:
            ScrollToRow(hwnd, data, 0);
            break;
        case SB_BOTTOM:
            ScrollToRow(hwnd, data, data.Count());
            break;
        default:
            break;
    }
}

void OnMouseWheel(HWND hwnd, ListViewData& data, WPARAM wParam) {
    constexpr int kTurnPerRow = WHEEL_DELTA / kWheelRows;
    data.wheel += static_cast<std::int16_t>(HIWORD(wParam));
    // With 120 units a notch, a row takes 40. A total of 100 scrolls up 2 rows and leaves 20 for
    // the next turn; division truncates towards zero, so -30 likewise waits.
    const int rows = data.wheel / kTurnPerRow;
    data.wheel -= rows * kTurnPerRow;
    ScrollToRow(hwnd, data, data.top - rows);
}

void ScrollByPixels(HWND hwnd, ListViewData& data, int dy) {
    const int height = static_cast<int>(data.RowHeight());
    // Rounds the distance without its sign, so both directions behave alike: with rows 20 high,
    // -30 gives 2 rows up and 9 gives none.
    const int rows = (std::abs(dy) + height / 2) / height;
    ScrollToRow(hwnd, data, data.top + (dy < 0 ? -rows : rows));
}

}  // namespace plat::detail
