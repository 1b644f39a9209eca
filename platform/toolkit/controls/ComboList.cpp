#include <algorithm>

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ComboBoxData.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// The list of a combo box: a popup that holds the mouse while it shows and hands each choice to its box.
struct ComboListData {
    HWND combo = nullptr;
    int hot = -1;
};

// The item under a point of the list's client area, -1 outside the list.
int ItemAt(HWND list, HWND combo, POINT point) {
    RECT client;
    GetClientRect(list, &client);
    const ComboBoxData* data = ComboDataOf(combo);
    if (!data || !PtInRect(&client, point)) {
        return -1;
    }
    const auto index = static_cast<std::size_t>(point.y / std::max<LONG>(1, data->ItemHeight()));
    return index < data->items.size() ? static_cast<int>(index) : -1;
}

void OnButton(HWND list, ComboListData& state, UINT message, POINT point) {
    ComboBoxData* data = ComboDataOf(state.combo);
    if (!data || !data->dropped) {
        return;
    }
    RECT client;
    GetClientRect(list, &client);
    const int index = ItemAt(list, state.combo, point);
    if (message == WM_LBUTTONDOWN) {
        if (!PtInRect(&client, point)) {
            CancelDropDown(state.combo);
        }
    } else if (index >= 0) {
        ChooseFromList(state.combo, index);
    } else {
        data->pressHeld = false;  // the release of the press that opened the list leaves it open
    }
}

// The items one under the other, the one under the mouse (else the selection) highlighted.
void Paint(HWND list, const ComboListData& state, HDC dc) {
    RECT client;
    GetClientRect(list, &client);
    Fill(dc, client, COLOR_WINDOW);
    const ComboBoxData* data = ComboDataOf(state.combo);
    if (!data) {
        return;
    }
    const int highlighted = state.hot >= 0 ? state.hot : data->selection;
    const LONG height = data->ItemHeight();
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        const RECT row{0, static_cast<LONG>(i) * height, client.right, static_cast<LONG>(i + 1) * height};
        const bool hot = static_cast<int>(i) == highlighted;
        if (hot) {
            Fill(dc, row, COLOR_HIGHLIGHT);
        }
        PrepareText(dc, data->font, hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        DrawLine(dc, data->items[i].text, {row.left + 2, row.top, row.right, row.bottom}, DT_VCENTER);
    }
}

LRESULT Handle(HWND list, ComboListData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            data.combo = static_cast<HWND>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams);
            return 0;
        case WM_MOUSEMOVE: {
            const int hot = ItemAt(list, data.combo, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (hot != data.hot) {
                data.hot = hot;
                InvalidateRect(list, nullptr, true);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            OnButton(list, data, message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            // The capture taken away by someone else ends the drop-down.
            if (const ComboBoxData* box = ComboDataOf(data.combo); box && box->dropped) {
                CancelDropDown(data.combo);
            }
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProc(list, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterComboListClass() {
    return RegisterControlClass(WC_COMBOLBOX, ControlProc<ComboListData, Handle, Paint>);
}

}  // namespace plat::detail
