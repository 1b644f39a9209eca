/*
 * Shows a tip for the row under the pointer, with text supplied by the list's parent. The tooltip
 * knows the list as one single tool, so RelayToInfoTip passes it the mouse messages and restarts
 * it when the pointer reaches another row. When it wants text, its notice comes back through
 * AnswerInfoTip, which asks the parent and keeps the answer in the list's data.
 */
#include "platform/toolkit/controls/ListViewInfoTip.h"

#include <utility>
#include <vector>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// The longest tip the parent may give.
constexpr int kMaxTip = 1024;

void CreateTip(HWND hwnd, ListViewData& data) {
    data.tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                              hwnd, 0, nullptr);
    TOOLINFO tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
    // No fixed text is given: the tooltip asks for it with TTN_GETDISPINFOW, so it can differ from
    // row to row.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessage(data.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

int RowUnderPointer(HWND hwnd, const ListViewData& data) {
    // The tooltip's request carries no position, so the pointer's current one is used.
    POINT point = GetCursorPos();
    ScreenToClient(hwnd, &point);
    return data.RowAt(point, StyleOf(hwnd));
}

}  // namespace

void UpdateInfoTip(HWND hwnd, ListViewData& data) {
    const bool wanted = (data.extendedStyle & LVS_EX_INFOTIP) != 0;
    if (wanted && !data.tip) {
        CreateTip(hwnd, data);
    } else if (!wanted && data.tip) {
        // The handle is cleared before the window goes, so messages that arrive during its
        // destruction find no tooltip to use.
        DestroyWindow(std::exchange(data.tip, nullptr));
    }
}

void RelayToInfoTip(HWND hwnd, ListViewData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    // The range covers moves and button messages; WM_MOUSEWHEEL lies beyond it.
    if (!data.tip || message < WM_MOUSEMOVE || message > WM_MBUTTONDBLCLK) {
        return;
    }
    if (message == WM_MOUSEMOVE) {
        const int row = data.RowAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, StyleOf(hwnd));
        if (row != data.tipItem) {
            data.tipItem = row;
            // The whole list is one tool to the tooltip: turning it off and on makes it leave the tool.
            SendMessage(data.tip, TTM_ACTIVATE, 0, 0);
            SendMessage(data.tip, TTM_ACTIVATE, 1, 0);
        }
    }
    MSG relayed{hwnd, message, wParam, lParam, 0, {}};
    SendMessage(data.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT AnswerInfoTip(HWND hwnd, ListViewData& data, NMHDR& header) {
    // The header's column notices reach this function too and must get 0, which SetColumnWidth
    // takes as consent.
    if (!data.tip || header.hwndFrom != data.tip || header.code != TTN_GETDISPINFOW) {
        return 0;
    }
    auto& display = reinterpret_cast<NMTTDISPINFO&>(header);
    const int row = RowUnderPointer(hwnd, data);
    // Starts zeroed, so with no row under the pointer, or a parent that writes nothing, the tip is
    // empty. The parent has to write into this buffer, as pszText is not read back.
    std::vector<wchar_t> buffer(kMaxTip + 1, L'\0');
    if (row >= 0) {
        NMLVGETINFOTIP ask;
        ask.dwFlags = LVGIT_UNFOLDED;
        ask.pszText = buffer.data();
        ask.cchTextMax = kMaxTip;
        ask.iItem = row;
        NotifyParent(hwnd, ask.hdr, LVN_GETINFOTIPW);
    }
    buffer[kMaxTip] = L'\0';  // a parent that filled the whole buffer still leaves a terminated text
    // The tooltip receives a pointer, so the text must outlive this call: tipText holds it until
    // the next answer, whereas the buffer is freed on return.
    data.tipText = buffer.data();
    display.lpszText = data.tipText.data();
    return 0;
}

}  // namespace plat::detail
