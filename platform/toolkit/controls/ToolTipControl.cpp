/*
 * Runs the tooltip window: it keeps a list of tools, decides which one the mouse is on, and shows
 * or hides one tip for it. Mouse input arrives as TTM_RELAYEVENT, sent by the owner or by
 * ToolMouseProc on subclassed tool windows, and passes through Relay to MouseMoved, which starts
 * the timers. OnTimer then shows the tip through ShowTool, or ends the hover through Leave. A
 * tracked tool bypasses this path: TrackActivate shows it directly, and relayed mouse input is
 * ignored while it is set. All steps share one ToolTipData, whose hovered and tracked fields are
 * indices into its tool list.
 */
#include "platform/toolkit/controls/ToolTipControl.h"

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/Subclass.h"
#include "platform/toolkit/controls/ToolTipData.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// Timer ids, which come back as the wParam of WM_TIMER. The initial timer delays a tip, and the
// auto-pop timer hides it after it has been up for its time.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
// While a tool is under the mouse, the tooltip looks this often whether the mouse is still there, so that the
// tip goes when the mouse leaves for a window that relays nothing.
constexpr UINT_PTR kLeaveTimer = 3;
// Bounds how long a tip can outlast the mouse leaving its tool: about a tenth of a second.
constexpr UINT kLeavePollMs = 100;
// A tip that follows the mouse shows this far below the pointer's hot spot.
constexpr LONG kBelowCursor = 20;

// Tool notifications go to the tool's window, with the tool's id in the header.
LRESULT NotifyTool(HWND tip, const Tool& tool, NMHDR& header, UINT code) {
    header.hwndFrom = tip;
    header.idFrom = tool.id;
    header.code = code;
    return SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
}

// Gives a tool's own text, or asks its owner for it when the tool was added with
// LPSTR_TEXTCALLBACKW. The owner is asked afresh on each call, so its answer may change between
// showings.
std::wstring TextOf(HWND tip, const Tool& tool) {
    if (!tool.callback) {
        return tool.text;
    }
    NMTTDISPINFO info;
    info.lParam = tool.lParam;
    info.uFlags = tool.flags;
    // The header is the first member of the structure, so the owner can cast the pointer it
    // receives back to NMTTDISPINFO and fill in the text.
    NotifyTool(tip, tool, info.hdr, TTN_GETDISPINFOW);
    // An owner may answer with a pointer or write into szText and leave the pointer null. The
    // callback marker is not a readable address, so it is treated like null.
    return info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW ? std::wstring(info.lpszText)
                                                                 : std::wstring(info.szText);
}

void Pop(HWND tip, ToolTipData& data) {
    KillTimer(tip, kAutoPopTimer);
    if (!data.shown) {
        return;
    }
    // Cleared before the window is hidden and the owner notified, so a Pop called from within
    // either returns early.
    data.shown = false;
    ShowWindow(tip, SW_HIDE);
    // Callers must still have hovered or tracked set here, because that index decides which tool
    // is told of TTN_POP.
    const auto index = data.tracked ? data.tracked : data.hovered;
    if (index && *index < data.tools.size()) {
        NMHDR header;
        NotifyTool(tip, data.tools[*index], header, TTN_POP);
    }
}

void ShowTool(HWND tip, ToolTipData& data, std::size_t index, POINT screen) {
    const Tool& tool = data.tools[index];
    const std::wstring text = TextOf(tip, tool);
    // A tool without text shows nothing and sends no TTN_SHOW.
    if (text.empty()) {
        return;
    }
    // The text is kept as the window's own text, which Paint reads back later.
    DefWindowProc(tip, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const SIZE size = TipSize(data, text, (StyleOf(tip) & TTS_BALLOON) != 0);
    SetWindowPos(tip, HWND_TOPMOST, screen.x, screen.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // TTN_SHOW marks the change from hidden to shown; refreshing a visible tip does not send it
    // again.
    if (!data.shown) {
        data.shown = true;
        NMHDR header;
        NotifyTool(tip, tool, header, TTN_SHOW);
    }
}

// Ends the hover: stops its timers, hides its tip and allows tips again after a click. A tracked
// tip stays up, since the mouse has no say over it. Pop comes before the reset because it needs
// the hovered index for its notification.
void Leave(HWND tip, ToolTipData& data) {
    KillTimer(tip, kInitialTimer);
    KillTimer(tip, kLeaveTimer);
    if (!data.tracked) {
        Pop(tip, data);
    }
    data.hovered.reset();
    data.poppedOnHovered = false;
}

// Whether the pointer is still over the hovered tool.
bool StillOver(const ToolTipData& data) {
    if (!data.hovered || *data.hovered >= data.tools.size()) {
        return false;
    }
    // Asks for the live pointer position instead of relying on the last relayed message, which may
    // be long past when the mouse has moved to another window.
    const POINT screen = GetCursorPos();
    const HWND under = WindowFromPoint(screen);
    POINT client = screen;
    ScreenToClient(under, &client);
    return data.tools[*data.hovered].Covers(under, client);
}

void MouseMoved(HWND tip, ToolTipData& data, HWND window, POINT client) {
    const auto index = data.ToolAt(window, client);
    // Equal also when both are empty, so moves within one tool, or outside all tools, leave the
    // running timers alone.
    if (index == data.hovered) {
        return;
    }
    // Must be read before Leave, which clears the shown state.
    const bool wasShown = data.shown && !data.tracked;
    Leave(tip, data);
    if (!index) {
        return;
    }
    data.hovered = index;
    // Moving from one shown tip to the next tool shows the next one sooner.
    SetTimer(tip, kInitialTimer, wasShown ? data.reshowMs : data.initialMs, nullptr);
    SetTimer(tip, kLeaveTimer, kLeavePollMs, nullptr);
}

void Relay(HWND tip, ToolTipData& data, const MSG* msg) {
    // Relayed input does nothing while the tooltip is switched off or a tracked tip is active.
    if (!msg || !data.active || data.tracked) {
        return;
    }
    // The position is in client coordinates of the message's window, which is what ToolAt expects.
    const POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    if (msg->message == WM_MOUSEMOVE) {
        MouseMoved(tip, data, msg->hwnd, client);
    } else if (msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK) {
        // A click hides the tip until the mouse comes to a tool anew.
        Pop(tip, data);
        // A click during the initial delay must also stop the tip that is still to come. The leave
        // timer keeps running, so that leaving the tool clears the flag set below.
        KillTimer(tip, kInitialTimer);
        data.poppedOnHovered = true;
    }
}

// Auto-pop hides the tip without ending the hover; the flag then keeps it hidden until the mouse
// leaves and returns. The other two timers first check that the pointer is still on the tool.
void OnTimer(HWND tip, ToolTipData& data, UINT_PTR timer) {
    if (timer == kAutoPopTimer) {
        Pop(tip, data);
        data.poppedOnHovered = true;
        return;
    }
    if (!StillOver(data)) {
        Leave(tip, data);
        return;
    }
    if (timer == kInitialTimer) {
        // Timers repeat until killed, and this one is meant to fire once per hover.
        KillTimer(tip, kInitialTimer);
        if (!data.poppedOnHovered) {
            POINT screen = GetCursorPos();
            screen.y += kBelowCursor;
            ShowTool(tip, data, *data.hovered, screen);
            SetTimer(tip, kAutoPopTimer, data.autoPopMs, nullptr);
        }
    }
}

// Declared ahead because Watch and Unwatch name it as the key of their subclassing.
LRESULT ToolMouseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Mouse messages of a TTF_SUBCLASS tool's window reach the tooltip before the window.
void Watch(HWND tip, const Tool& tool) {
    if (tool.flags & TTF_SUBCLASS) {
        Subclass(tool.Window(), ToolMouseProc, reinterpret_cast<LONG_PTR>(tip));
    }
}

// Call this after the tool has left the list, or the search would find that tool itself and keep
// the subclass. Another subclassing tool on the same window still needs it, and a subclass that
// belongs to another tooltip is left in place.
void Unwatch(HWND tip, const ToolTipData& data, HWND window) {
    for (const auto& tool : data.tools) {
        if ((tool.flags & TTF_SUBCLASS) && tool.Window() == window) {
            return;
        }
    }
    if (SubclassValue(window, ToolMouseProc) == reinterpret_cast<LONG_PTR>(tip)) {
        Unsubclass(window, ToolMouseProc);
    }
}

LRESULT ToolMouseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto tip = reinterpret_cast<HWND>(SubclassValue(hwnd, ToolMouseProc));
    if (tip && message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        // Rebuilds the message for the tooltip; the original still goes on to the window
        // afterwards.
        MSG msg{hwnd, message, wParam, lParam, 0, GetCursorPos()};
        SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return CallSubclassed(ToolMouseProc, hwnd, message, wParam, lParam);
}

void SetText(Tool& tool, const wchar_t* text) {
    // The marker is recognised by address and must not be copied as a string. A null text becomes
    // empty, so such a tool shows no tip.
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    tool.text = text && !tool.callback ? text : L"";
}

LRESULT AddTool(HWND tip, ToolTipData& data, const TOOLINFO* info) {
    // The window and id together identify a tool; a second one with the same pair is refused with
    // 0.
    if (!info || data.Find(info->hwnd, info->uId)) {
        return 0;
    }
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.lParam = info->lParam;
    SetText(tool, info->lpszText);
    data.tools.push_back(tool);
    Watch(tip, tool);
    return 1;
}

LRESULT DeleteTool(HWND tip, ToolTipData& data, const TOOLINFO* info) {
    const auto index = info ? data.IndexOf(info->hwnd, info->uId) : std::nullopt;
    if (!index) {
        return 0;
    }
    if (index == data.hovered || index == data.tracked) {
        // Leave spares the tip while a tool is tracked, so tracking is cleared first to let it
        // hide.
        data.tracked.reset();
        Leave(tip, data);
    }
    // Taken before the erase, since Unwatch needs the window once the tool is gone.
    const HWND window = data.tools[*index].Window();
    data.tools.erase(data.tools.begin() + static_cast<std::ptrdiff_t>(*index));
    // Indices after the removed tool move down by one.
    for (auto* kept : {&data.hovered, &data.tracked}) {
        // With tool 1 removed, a hovered index of 3 becomes 2 and still names the same tool.
        if (*kept && **kept > *index) {
            --**kept;
        }
    }
    Unwatch(tip, data, window);
    return 0;
}

LRESULT TrackActivate(HWND tip, ToolTipData& data, bool on, const TOOLINFO* info) {
    const auto index = info ? data.IndexOf(info->hwnd, info->uId) : std::nullopt;
    if (!index) {
        return 0;
    }
    if (!on) {
        // Switching off a tool that is not the tracked one changes nothing. Pop runs before the
        // reset so that it can notify the right tool.
        if (data.tracked == index) {
            Pop(tip, data);
            data.tracked.reset();
        }
        return 0;
    }
    // Ends any hover before tracking is set; afterwards Leave would no longer hide the hovered
    // tip. No auto-pop timer is started for a tracked tip.
    Leave(tip, data);
    data.tracked = index;
    ShowTool(tip, data, *index, data.trackPosition);
    return 0;
}

LRESULT TrackPosition(HWND tip, ToolTipData& data, LPARAM position) {
    // The coordinates are signed, so positions left of or above the primary screen work. They are
    // kept even while nothing is tracked, for the next activation.
    data.trackPosition = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (data.tracked && data.shown) {
        SetWindowPos(tip, nullptr, data.trackPosition.x, data.trackPosition.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

LRESULT UpdateText(HWND tip, ToolTipData& data, const TOOLINFO* info) {
    Tool* tool = info ? data.Find(info->hwnd, info->uId) : nullptr;
    if (!tool) {
        return 0;
    }
    SetText(*tool, info->lpszText);
    const auto index = data.tracked ? data.tracked : data.hovered;
    // Only the tool whose tip is up needs a redraw; it is resized for the new text with its top
    // left corner kept.
    if (data.shown && index && &data.tools[*index] == tool) {
        RECT rect;
        GetWindowRect(tip, &rect);
        ShowTool(tip, data, *index, {rect.left, rect.top});
    }
    return 0;
}

LRESULT GetText(HWND tip, ToolTipData& data, WPARAM capacity, TOOLINFO* info) {
    Tool* tool = info ? data.Find(info->hwnd, info->uId) : nullptr;
    if (tool && info->lpszText) {
        CopyText(TextOf(tip, *tool), info->lpszText, capacity);
    }
    return 0;
}

LRESULT SetDelay(ToolTipData& data, WPARAM kind, LPARAM value) {
    // The low word is read as signed: 0xFFFF becomes -1, and a negative value restores the
    // default. With a double-click time of 500 ms the defaults are 500 initial, 5000 auto-pop and
    // 100 reshow.
    const int given = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(value)));
    const UINT doubleClick = GetDoubleClickTime();
    const UINT ms = given < 0 ? 0 : static_cast<UINT>(given);
    switch (kind) {
        case TTDT_AUTOMATIC:
            data.SetAutomaticDelays(given < 0 ? doubleClick : ms);
            break;
        case TTDT_INITIAL:
            data.initialMs = given < 0 ? doubleClick : ms;
            break;
        case TTDT_AUTOPOP:
            data.autoPopMs = given < 0 ? doubleClick * 10 : ms;
            break;
        case TTDT_RESHOW:
            data.reshowMs = given < 0 ? doubleClick / 5 : ms;
            break;
        default:
            break;
    }
    return 0;
}

LRESULT GetDelay(const ToolTipData& data, WPARAM kind) {
    switch (kind) {
        case TTDT_AUTOPOP:
            return data.autoPopMs;
        case TTDT_RESHOW:
            return data.reshowMs;
        // TTDT_AUTOMATIC and unknown kinds are answered with the initial delay.
        default:
            return data.initialMs;
    }
}

// The tip's colours, a frame, its title over its text; a balloon leaves room for its tail at the top.
void Paint(HWND tip, const ToolTipData& data, HDC dc) {
    RECT client;
    GetClientRect(tip, &client);
    Fill(dc, client, COLOR_INFOBK);
    FrameRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
    const bool balloon = (StyleOf(tip) & TTS_BALLOON) != 0;
    RECT text = client;
    InflateRect(&text, -TipPadding(balloon), -TipPadding(balloon));
    PrepareText(dc, data.font, COLOR_INFOTEXT);
    if (!data.title.empty()) {
        DrawLine(dc, data.title, text);
        // Moves the text down one line, matching the line TipSize adds for a title.
        text.top += MeasureFont(FontOf(data.font)).tmHeight;
    }
    // Wraps within the width TipSize chose; an ampersand is drawn as it is.
    DrawText(dc, GetWindowText(tip), &text, DT_WORDBREAK | DT_NOPREFIX);
}

LRESULT HandleToolMessage(HWND tip, ToolTipData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    // Valid only for messages that carry a tool; the relay and position cases read lParam in their
    // own way.
    auto* info = reinterpret_cast<TOOLINFO*>(lParam);
    switch (message) {
        case TTM_ADDTOOLW:
            return AddTool(tip, data, info);
        case TTM_DELTOOLW:
            return DeleteTool(tip, data, info);
        case TTM_NEWTOOLRECTW:
            if (Tool* tool = info ? data.Find(info->hwnd, info->uId) : nullptr) {
                // The hover is not re-evaluated here; the next mouse move or leave check uses the
                // new area.
                tool->rect = info->rect;
            }
            return 0;
        case TTM_UPDATETIPTEXTW:
            return UpdateText(tip, data, info);
        case TTM_GETTEXTW:
            return GetText(tip, data, wParam, info);
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(data.tools.size());
        case TTM_TRACKACTIVATE:
            return TrackActivate(tip, data, wParam != 0, info);
        case TTM_TRACKPOSITION:
            return TrackPosition(tip, data, lParam);
        case TTM_RELAYEVENT:
            Relay(tip, data, reinterpret_cast<const MSG*>(lParam));
            return 0;
        default:
            return DefWindowProc(tip, message, wParam, lParam);
    }
}

LRESULT Handle(HWND tip, ToolTipData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // The delays are zero until this point, so they are set before any tool can be
            // hovered.
            data.SetAutomaticDelays(GetDoubleClickTime());
            return 0;
        case WM_DESTROY:
            // Tool windows can outlive the tooltip, and their subclass would go on sending
            // messages to a destroyed window.
            for (const auto& tool : data.tools) {
                if (tool.flags & TTF_SUBCLASS) {
                    Unsubclass(tool.Window(), ToolMouseProc);
                }
            }
            return 0;
        case TTM_ACTIVATE:
            data.active = wParam != 0;
            if (!data.active) {
                Leave(tip, data);
            }
            return 0;
        case TTM_POP:
            Pop(tip, data);
            return 0;
        case TTM_SETDELAYTIME:
            return SetDelay(data, wParam, lParam);
        case TTM_GETDELAYTIME:
            return GetDelay(data, wParam);
        case TTM_SETMAXTIPWIDTH: {
            const int previous = data.maxWidth;
            data.maxWidth = static_cast<int>(lParam);
            return previous;
        }
        case TTM_GETMAXTIPWIDTH:
            return data.maxWidth;
        case TTM_SETTITLEW:
            data.icon = static_cast<int>(wParam);
            // The title is copied, and a null pointer removes it.
            data.title = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            return 1;
        case WM_TIMER:
            OnTimer(tip, data, wParam);
            return 0;
        case WM_MOUSEACTIVATE:
            // A click on the tip must not take activation from the window the user works in.
            return MA_NOACTIVATE;
        default:
            return HandleToolMessage(tip, data, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterToolTipClass() {
    return RegisterControlClass(TOOLTIPS_CLASS, ControlProc<ToolTipData, Handle, Paint>);
}

}  // namespace plat::detail
