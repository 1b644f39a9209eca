/*
 * Runs the modal handling of a mouse press on a scroll bar. TrackScrollBar presses the part under
 * the pointer, takes the capture and pumps messages; ScrollTracking keeps the mouse and repeat
 * timer messages for itself, and the others are dispatched as usual. Arrows and page areas scroll
 * on the press and then on a timer, while the thumb follows the pointer. The shared state is the
 * window's ScrollState, changed under the kernel lock and painted and reported without it. End
 * must run after the loop if the window still exists, to stop the timer and clear the pressed
 * look.
 */
#include "platform/ui/ScrollBarTracking.h"

#include "platform/gdi/Rectangles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollBarFrame.h"
#include "platform/ui/Window.h"

namespace plat::detail {
namespace {

// A held arrow or track repeats after a pause, then steadily, as a held key does.
constexpr UINT kFirstRepeatMs = 250;
constexpr UINT kRepeatMs = 50;
// Handle compares this id together with the window, so other timers are dispatched normally.
constexpr UINT_PTR kRepeatTimer = 0x5C0110;

// The default stands for LineDown; Press returns before calling this for the thumb or for no part.
WORD CodeOf(ScrollPart part) {
    switch (part) {
        case ScrollPart::LineUp:
            return SB_LINEUP;
        case ScrollPart::PageUp:
            return SB_PAGEUP;
        case ScrollPart::PageDown:
            return SB_PAGEDOWN;
        default:
            return SB_LINEDOWN;
    }
}

// Relies on the client and non-client mouse messages each being numbered in one unbroken run.
bool IsMouseInput(UINT message) {
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

class ScrollTracking {
public:
    ScrollTracking(HWND hwnd, int bar) : m_hwnd(hwnd), m_bar(bar) {}

    bool Active() const { return m_active; }

    // Presses the part under the pointer; false when it is on no part that scrolls.
    bool Press(POINT screen) {
        const Snapshot snapshot = Take(screen);
        // A disabled bar (nothing to scroll) takes the press without a word.
        m_part = Scrollable(snapshot.state) ? ScrollPartAt(snapshot.layout, snapshot.point) : ScrollPart::Outside;
        if (m_part == ScrollPart::Outside) {
            return false;
        }
        m_active = true;
        m_pointer = screen;
        if (m_part == ScrollPart::Thumb) {
            // Starting from the current position makes a click without a drag end by reporting
            // that same position.
            m_trackPos = snapshot.state.pos;
            // Keeps the thumb from jumping to the pointer: a thumb starting at 92 and pressed at
            // 97 gives 5, so a pointer at 107 later puts its edge at 102.
            m_grab = Along(snapshot.layout, snapshot.point) -
                     (snapshot.layout.vertical ? snapshot.layout.thumb.top : snapshot.layout.thumb.left);
            Update([&](ScrollState& state) {
                state.tracking = true;
                state.trackPos = state.pos;
                state.pressed = ScrollPart::Thumb;
            });
            return true;
        }
        Update([&](ScrollState& state) { state.pressed = m_part; });
        // The first step is sent at once; the timer starts after the window has handled it, so
        // slow handling does not use up the pause.
        Send(CodeOf(m_part), 0);
        SetTimer(m_hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        return true;
    }

    // True for the messages the tracking takes: every mouse message and its repeat timer.
    bool Handle(const MSG& msg) {
        if (msg.message == WM_TIMER && msg.hwnd == m_hwnd && msg.wParam == kRepeatTimer) {
            Repeat();
            return true;
        }
        if (!IsMouseInput(msg.message)) {
            return false;
        }
        // msg.pt is in screen coordinates for both kinds of mouse message, while lParam differs
        // between them.
        m_pointer = msg.pt;
        if ((msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) && m_part == ScrollPart::Thumb) {
            Drag();
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
            // Just stops the loop; the closing messages are left to End.
            m_active = false;
        }
        return true;
    }

    void End() {
        KillTimer(m_hwnd, kRepeatTimer);
        if (m_part == ScrollPart::Thumb) {
            // Sent while tracking is still set, so the window can store the position before the
            // thumb is drawn by `pos` again. Clearing first would draw it back at the old place.
            Send(SB_THUMBPOSITION, m_trackPos);
        }
        Update([](ScrollState& state) {
            state.tracking = false;
            state.pressed = ScrollPart::Outside;
        });
        Send(SB_ENDSCROLL, 0);
    }

private:
    struct Snapshot {
        ScrollLayout layout;
        ScrollState state;
        POINT point;  // the pointer in window coordinates
    };

    Snapshot Take(POINT screen) const {
        std::lock_guard lock(KernelMutex());
        auto window = FindWindow(m_hwnd);
        if (!window) {
            // The empty state is not scrollable, so a press on a window that has gone does
            // nothing.
            return {};
        }
        const RECT outer = WindowRectOnScreen(*window);
        return {ScrollBarOf(*window, m_bar), window->scroll[static_cast<std::size_t>(m_bar)],
                POINT{screen.x - outer.left, screen.y - outer.top}};
    }

    template <typename Change>
    void Update(Change change) {
        {
            std::lock_guard lock(KernelMutex());
            if (auto window = FindWindow(m_hwnd)) {
                change(window->scroll[static_cast<std::size_t>(m_bar)]);
            }
        }
        // PaintScrollBars takes the lock itself, so it is called outside the locked block.
        PaintScrollBars(m_hwnd);
    }

    void Drag() {
        const Snapshot snapshot = Take(m_pointer);
        const int pos =
            PositionAtThumb(snapshot.layout, snapshot.state, Along(snapshot.layout, snapshot.point) - m_grab);
        // Pointer moves that do not change the position send nothing.
        if (pos == m_trackPos) {
            return;
        }
        m_trackPos = pos;
        Update([&](ScrollState& state) { state.trackPos = pos; });
        Send(SB_THUMBTRACK, pos);
    }

    // Scrolls again while the pointer stays on the pressed part (a page part ends where the thumb has come to).
    void Repeat() {
        // Setting the same id again replaces the long first pause with the short interval.
        SetTimer(m_hwnd, kRepeatTimer, kRepeatMs, nullptr);
        const Snapshot snapshot = Take(m_pointer);
        const bool over = ScrollPartAt(snapshot.layout, snapshot.point) == m_part;
        // Leaving the part draws it released but keeps the timer, so scrolling resumes when the
        // pointer comes back.
        Update([&](ScrollState& state) { state.pressed = over ? m_part : ScrollPart::Outside; });
        if (over) {
            Send(CodeOf(m_part), 0);
        }
    }

    void Send(WORD code, int pos) {
        SendMessage(m_hwnd, m_bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
    }

    HWND m_hwnd;
    int m_bar;
    ScrollPart m_part = ScrollPart::Outside;
    bool m_active = false;
    POINT m_pointer{};
    LONG m_grab = 0;  // where on the thumb it was taken, along the bar
    int m_trackPos = 0;
};

}  // namespace

void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
    ScrollTracking tracking(hwnd, bar);
    if (!tracking.Press(screen)) {
        return;
    }
    SetCapture(hwnd);
    while (tracking.Active() && IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Waiting here rather than in GetMessage returns to the loop's condition after each
            // wake, since a message sent to the window may have destroyed it or taken the capture.
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // PM_REMOVE has taken the quit message, so it is posted again for the outer message
            // loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!tracking.Handle(msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    if (IsWindow(hwnd)) {
        tracking.End();
    }
}

}  // namespace plat::detail
