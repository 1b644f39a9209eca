/*
 * Implements the trackbar window class: a thumb on a channel, moved by mouse, keys or messages.
 * ControlProc is given the per-window TrackbarData, Handle for messages and Paint for drawing;
 * Handle passes what it does not know on to HandleMouse. Position changes end in SetPos, which
 * clamps and redraws. A user's moves reach it through Step, which also tells the parent, so a
 * position set by message is silent. Geometry is worked out from the client area at each use, and
 * hit tests, drags and painting share it.
 */
#include "platform/toolkit/controls/TrackbarControl.h"
#include "platform/gdi/Rectangles.h"

#include <algorithm>
#include <utility>

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// The thumb's size along and across the channel, and the room between the channel's ends and the window's edges.
constexpr LONG kThumbLength = 11;
constexpr LONG kThumbBreadth = 21;
// More than half the thumb's length (5), so the thumb stays inside the window at both ends:
// centred on pixel 8 it covers 3 to 13.
constexpr LONG kChannelMargin = 8;

// Holds min <= pos <= max, which SetRange and SetPos restore after each change, and ticFrequency
// >= 1, which TBM_SETTICFREQ sees to. `dragging` is true from a press on the thumb until the
// release or the loss of the capture.
struct TrackbarData {
    LONG min = 0;
    LONG max = 100;
    LONG pos = 0;
    LONG lineSize = 1;
    LONG pageSize = 20;
    LONG ticFrequency = 1;
    bool dragging = false;
    // Where in the thumb the drag took hold, along the channel.
    LONG grip = 0;
};

bool Vertical(HWND hwnd) {
    return (StyleOf(hwnd) & TBS_VERT) != 0;
}

// The channel along the window's length, in client coordinates.
RECT Channel(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    if (Vertical(hwnd)) {
        const LONG x = client.right / 2;
        // In a window too small for both margins the far end is held at the near one, which gives
        // a length of 0 rather than a negative one.
        return {x - 2, kChannelMargin, x + 2, std::max(kChannelMargin, client.bottom - kChannelMargin)};
    }
    const LONG y = client.bottom / 2;
    return {kChannelMargin, y - 2, std::max(kChannelMargin, client.right - kChannelMargin), y + 2};
}

LONG Length(HWND hwnd) {
    const RECT channel = Channel(hwnd);
    return Vertical(hwnd) ? channel.bottom - channel.top : channel.right - channel.left;
}

// The pixel along the channel that stands for a position.
LONG PixelOf(HWND hwnd, const TrackbarData& data, LONG pos) {
    const RECT channel = Channel(hwnd);
    const LONG start = Vertical(hwnd) ? channel.top : channel.left;
    // At least 1, so that a range of a single position does not divide by zero; that position lies
    // at the channel's start.
    const LONG span = std::max<LONG>(1, data.max - data.min);
    // The product is taken in 64 bits because a wide range times the length can exceed a LONG. In
    // a window 200 wide the channel runs from 8 to 192, so position 50 of 0 to 100 lies at 8 + 50
    // * 184 / 100 = 100.
    return start + static_cast<LONG>(static_cast<long long>(pos - data.min) * Length(hwnd) / span);
}

// The inverse of PixelOf, used while dragging. Adding half the length rounds to the nearest
// position: with a channel from 8 to 192 and a range of 0 to 100, pixel 101 gives (93 * 100 + 92)
// / 184 = 51.
LONG PositionAt(HWND hwnd, const TrackbarData& data, LONG pixel) {
    const RECT channel = Channel(hwnd);
    const LONG offset = pixel - (Vertical(hwnd) ? channel.top : channel.left);
    const LONG length = std::max<LONG>(1, Length(hwnd));
    const LONG pos =
        data.min + static_cast<LONG>((static_cast<long long>(offset) * (data.max - data.min) + length / 2) / length);
    // A pointer beyond the channel gives the end position. OnDrag compares this result with the
    // current position, so without the clamp each move out there would notify the parent again.
    return std::clamp(pos, data.min, data.max);
}

RECT Thumb(HWND hwnd, const TrackbarData& data) {
    const LONG at = PixelOf(hwnd, data, data.pos);
    RECT client;
    GetClientRect(hwnd, &client);
    if (Vertical(hwnd)) {
        const LONG x = client.right / 2;
        // Both sizes are odd, so the halves (5 and 10) on either side of the centre pixel, plus 1
        // for the exclusive edge, make up the full 11 by 21.
        return {x - kThumbBreadth / 2, at - kThumbLength / 2, x + kThumbBreadth / 2 + 1, at + kThumbLength / 2 + 1};
    }
    const LONG y = client.bottom / 2;
    return {at - kThumbLength / 2, y - kThumbBreadth / 2, at + kThumbLength / 2 + 1, y + kThumbBreadth / 2 + 1};
}

void SetPos(HWND hwnd, TrackbarData& data, LONG pos) {
    data.pos = std::clamp(pos, data.min, data.max);
    InvalidateRect(hwnd, nullptr, true);
}

// The position shares wParam with the code and so travels as 16 bits: 70000 arrives as 4464. A
// parent with a wider range has to ask with TBM_GETPOS. The handle in lParam tells it which
// control is scrolling.
void Scroll(HWND hwnd, WORD code, LONG pos) {
    SendMessage(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<int>(pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

// Moves by a user's action and tells the parent how.
void Step(HWND hwnd, TrackbarData& data, WORD code, LONG to) {
    // The position changes before the parent is told, so a TBM_GETPOS from its handler gets the
    // new value. The message goes out even when the clamp left the position as it was.
    SetPos(hwnd, data, to);
    const bool carriesPosition = code == TB_THUMBPOSITION || code == TB_THUMBTRACK;
    Scroll(hwnd, code, carriesPosition ? data.pos : 0);
}

// The keys that OnKeyDown acts on. The two lists must agree, since the release of such a key is
// what sends TB_ENDTRACK.
bool MovesThumb(UINT vk) {
    return vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
           vk == VK_HOME || vk == VK_END;
}

// Positions grow to the right and downwards, so Left and Up both go towards min in either
// orientation. A step may overshoot the range, because SetPos clamps it.
void OnKeyDown(HWND hwnd, TrackbarData& data, UINT vk) {
    switch (vk) {
        case VK_LEFT:
        case VK_UP:
            Step(hwnd, data, TB_LINEUP, data.pos - data.lineSize);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            Step(hwnd, data, TB_LINEDOWN, data.pos + data.lineSize);
            break;
        case VK_PRIOR:
            Step(hwnd, data, TB_PAGEUP, data.pos - data.pageSize);
            break;
        case VK_NEXT:
            Step(hwnd, data, TB_PAGEDOWN, data.pos + data.pageSize);
            break;
        case VK_HOME:
            Step(hwnd, data, TB_TOP, data.min);
            break;
        case VK_END:
            Step(hwnd, data, TB_BOTTOM, data.max);
            break;
        default:
            break;
    }
}

LONG Along(HWND hwnd, LPARAM lParam) {
    return Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
}

// A press on the thumb takes hold of it; a press beside it moves a page towards the press.
void OnPress(HWND hwnd, TrackbarData& data, LPARAM lParam) {
    SetFocus(hwnd);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT thumb = Thumb(hwnd, data);
    if (PtInRect(&thumb, point)) {
        data.dragging = true;
        // The distance from the thumb's centre to the press, which OnDrag takes off again so that
        // the thumb does not jump. With the centre at 100 and a press at 103 the grip is 3, and a
        // move to 110 puts the centre at about 107.
        data.grip = Along(hwnd, lParam) - PixelOf(hwnd, data, data.pos);
        // With the capture, the moves and the release arrive here even when the pointer leaves the
        // window.
        SetCapture(hwnd);
        return;
    }
    const bool before = Along(hwnd, lParam) < PixelOf(hwnd, data, data.pos);
    Step(hwnd, data, before ? TB_PAGEUP : TB_PAGEDOWN, data.pos + (before ? -data.pageSize : data.pageSize));
    // The page move is complete with the press. The release sends nothing for it, since `dragging`
    // is still false.
    Scroll(hwnd, TB_ENDTRACK, 0);
}

void OnDrag(HWND hwnd, TrackbarData& data, LPARAM lParam) {
    const LONG pos = PositionAt(hwnd, data, Along(hwnd, lParam) - data.grip);
    // Several pixels can stand for one position; moves among them are not reported.
    if (pos != data.pos) {
        Step(hwnd, data, TB_THUMBTRACK, pos);
    }
}

void OnRelease(HWND hwnd, TrackbarData& data) {
    data.dragging = false;
    ReleaseCapture();
    // The last OnDrag has already set the position, so this reports it without setting it again.
    // It is sent even when the thumb was held but not moved.
    Scroll(hwnd, TB_THUMBPOSITION, data.pos);
    Scroll(hwnd, TB_ENDTRACK, 0);
}

// A sunken channel, the ticks below it, and the raised thumb.
void Paint(HWND hwnd, const TrackbarData& data, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC));
    RECT channel = Channel(hwnd);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    RECT thumb = Thumb(hwnd, data);
    const DWORD style = StyleOf(hwnd);
    // TBS_NOTICKS wins when both styles are set.
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS)) {
        // The loop relies on ticFrequency being at least 1 to move forward.
        for (LONG pos = data.min; pos <= data.max; pos += data.ticFrequency) {
            const LONG at = PixelOf(hwnd, data, pos);
            // The thumb's rectangle serves here for its far edge across the channel, which does
            // not depend on the position. Each tick starts 1 pixel beyond it and is 3 long and 1
            // wide.
            const RECT tick = Vertical(hwnd) ? RECT{thumb.right + 1, at, thumb.right + 4, at + 1}
                                             : RECT{at, thumb.bottom + 1, at + 1, thumb.bottom + 4};
            Fill(dc, tick, COLOR_BTNTEXT);
        }
    }
    // Drawn after the channel, which it has to cover.
    Fill(dc, thumb, COLOR_BTNFACE);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

void SetRange(HWND hwnd, TrackbarData& data, LONG min, LONG max) {
    data.min = min;
    // A maximum below the minimum is raised to it. Setting the minimum of 0 to 100 to 150 thus
    // leaves the range 150 to 150.
    data.max = std::max(min, max);
    // Setting the old position again pulls it into the new range and redraws the control.
    SetPos(hwnd, data, data.pos);
}

LRESULT HandleMouse(HWND hwnd, TrackbarData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            OnPress(hwnd, data, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (data.dragging) {
                OnDrag(hwnd, data, lParam);
            }
            return 0;
        case WM_LBUTTONUP:
            if (data.dragging) {
                OnRelease(hwnd, data);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Ends a drag when the capture goes elsewhere, so that later moves no longer shift the
            // thumb; the position reached so far stays.
            data.dragging = false;
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT Handle(HWND hwnd, TrackbarData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case TBM_GETPOS:
            return data.pos;
        case TBM_SETPOS:
            SetPos(hwnd, data, static_cast<LONG>(lParam));
            return 0;
        case TBM_GETRANGEMIN:
            return data.min;
        case TBM_GETRANGEMAX:
            return data.max;
        case TBM_SETRANGE:
            // The minimum is in the low word and the maximum in the high word. Both are read as
            // signed, so 0x0064FFF6 means -10 to 100. Limits beyond 16 bits need TBM_SETRANGEMIN
            // and TBM_SETRANGEMAX, which use the full lParam.
            SetRange(hwnd, data, static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                     static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            return 0;
        case TBM_SETRANGEMIN:
            SetRange(hwnd, data, static_cast<LONG>(lParam), data.max);
            return 0;
        case TBM_SETRANGEMAX:
            SetRange(hwnd, data, data.min, static_cast<LONG>(lParam));
            return 0;
        case TBM_SETTICFREQ:
            // Zero would divide by zero in TBM_GETNUMTICS and keep Paint's loop in place.
            data.ticFrequency = std::max<LONG>(1, static_cast<LONG>(wParam));
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        // The 1 taken off keeps a tick that falls on the maximum from counting twice: 0 to 100 at
        // frequency 20 gives 99 / 20 + 2 = 6.
        case TBM_GETNUMTICS:
            // The two ends, and the ticks between them that the frequency gives.
            return (StyleOf(hwnd) & TBS_NOTICKS) ? 0 : (data.max - data.min - 1) / data.ticFrequency + 2;
        case TBM_SETPAGESIZE:
            return std::exchange(data.pageSize, static_cast<LONG>(lParam));
        case TBM_GETPAGESIZE:
            return data.pageSize;
        case TBM_SETLINESIZE:
            return std::exchange(data.lineSize, static_cast<LONG>(lParam));
        case TBM_GETLINESIZE:
            return data.lineSize;
        case TBM_GETTHUMBRECT:
        case TBM_GETCHANNELRECT:
            if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
                *rect = message == TBM_GETTHUMBRECT ? Thumb(hwnd, data) : Channel(hwnd);
            }
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, data, static_cast<UINT>(wParam));
            return 0;
        case WM_KEYUP:
            // A held key repeats WM_KEYDOWN and so makes many steps, but its one release ends them
            // with a single TB_ENDTRACK.
            if (MovesThumb(static_cast<UINT>(wParam))) {
                Scroll(hwnd, TB_ENDTRACK, 0);
            }
            return 0;
        case WM_GETDLGCODE:
            // In a dialog this brings the arrow keys to the trackbar instead of moving the focus;
            // Tab stays with the dialog.
            return DLGC_WANTARROWS;
        default:
            return HandleMouse(hwnd, data, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterTrackbarClass() {
    return RegisterControlClass(TRACKBAR_CLASS, ControlProc<TrackbarData, Handle, Paint>);
}

}  // namespace plat::detail
