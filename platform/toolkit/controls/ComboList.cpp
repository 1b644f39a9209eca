#include <algorithm>

#include "platform/toolkit/controls/ComboBoxData.h"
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
    if (!data || !Contains(client, point)) {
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
        if (!Contains(client, point)) {
            CancelDropDown(state.combo);
        }
    } else if (index >= 0) {
        ChooseFromList(state.combo, index);
    } else {
        data->pressHeld = false;  // the release of the press that opened the list leaves it open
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
    return RegisterControlClass(WC_COMBOLBOX, ControlProc<ComboListData, Handle>);
}

}  // namespace plat::detail
