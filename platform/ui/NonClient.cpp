/*
 * Draws what surrounds a window's client area: border, caption, sunken edges and scroll bars.
 * PaintFrame copies the window's state into a Frame under the kernel lock, then releases the lock
 * and paints from the copy. The caption's text comes from a painter registered with
 * SetCaptionTextPainter; until there is one, the bar is only filled with its colour.
 */
#include "platform/ui/NonClient.h"

#include <atomic>

#include "platform/gdi/DcState.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Activation.h"
#include "platform/ui/ScrollBarFrame.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowSurface.h"

namespace plat::detail {
namespace {

// Atomic because it is read while painting without the kernel lock.
std::atomic<CaptionTextPainter> g_captionText{nullptr};

struct Frame {
    HDC dc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT window;  // from (0, 0)
    RECT client;  // in window coordinates
    bool active = false;
    std::wstring text;
};

// The outer frame: the face colour with raised edges around a sizing or dialog frame, a line for a border.
// Returns the rectangle inside it.
RECT PaintOuter(const Frame& frame) {
    RECT r = frame.window;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the masked value is compared whole:
    // WS_BORDER alone must fall through to the thin line below.
    const bool dialogFrame = (frame.style & WS_CAPTION) == WS_DLGFRAME || (frame.style & WS_CAPTION) == WS_CAPTION ||
                             (frame.exStyle & WS_EX_DLGMODALFRAME);
    if (frame.style & WS_THICKFRAME || dialogFrame) {
        const int size = GetSystemMetrics((frame.style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
        FillRect(frame.dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(frame.dc, &r, EDGE_RAISED, BF_RECT);
        InflateRect(&r, -size, -size);
    } else if (frame.style & WS_BORDER) {
        FrameRect(frame.dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    return r;
}

void PaintCaption(const Frame& frame, const RECT& inside) {
    // Both bits are needed for a caption; a plain bit test would also give one to a window with
    // just a border.
    if ((frame.style & WS_CAPTION) != WS_CAPTION) {
        return;
    }
    const RECT bar{inside.left, inside.top, inside.right, inside.top + GetSystemMetrics(SM_CYCAPTION)};
    FillRect(frame.dc, &bar, GetSysColorBrush(frame.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    if (const CaptionTextPainter painter = g_captionText.load()) {
        painter(frame.dc, bar, frame.text, frame.active);
    }
}

// The edges go around the client area and its scroll bars.
void PaintClientEdge(const Frame& frame) {
    // The client rectangle stops short of the scroll bars, so it is widened first: a client right
    // edge of 200 with a bar 16 wide becomes 216.
    RECT r = frame.client;
    r.right += (frame.style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    r.bottom += (frame.style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    if (frame.exStyle & WS_EX_CLIENTEDGE) {
        InflateRect(&r, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
        DrawEdge(frame.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    if (frame.exStyle & WS_EX_STATICEDGE) {
        InflateRect(&r, 1, 1);
        DrawEdge(frame.dc, &r, BDR_SUNKENOUTER, BF_RECT);
    }
}

}  // namespace

void SetCaptionTextPainter(CaptionTextPainter painter) {
    g_captionText.store(painter);
}

void PaintFrame(HWND hwnd) {
    Frame frame;
    {
        std::lock_guard lock(KernelMutex());
        auto window = FindWindow(hwnd);
        if (!window) {
            return;
        }
        const RECT outer = WindowRectOnScreen(*window);
        const RECT client = ClientRectOnScreen(*window);
        // Screen positions become window ones by subtracting the outer corner: a client left of
        // 104 in a window at 100 gives 4.
        frame = {
            WindowDc(*window, true, nullptr),
            window->style,
            window->exStyle,
            {0, 0, outer.right - outer.left, outer.bottom - outer.top},
            {client.left - outer.left, client.top - outer.top, client.right - outer.left, client.bottom - outer.top},
            false,
            window->text};
        // The client area is the window's own to paint.
        frame.dc->systemClip->Subtract(RegionData(frame.client));
    }
    frame.active = GetActiveWindow() == hwnd;
    // PaintOuter has to run first, since its fill covers the caption's place and the rectangle it
    // returns positions the bar.
    PaintCaption(frame, PaintOuter(frame));
    PaintClientEdge(frame);
    ReleaseWindowDc(hwnd, frame.dc);
    // Comes after the frame because the fill of a sizing or dialog frame also covers the scroll
    // bars, which the clip does not exclude.
    PaintScrollBars(hwnd);
}

}  // namespace plat::detail
