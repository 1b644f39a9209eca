/*
 * Tests a window's scroll bar: the geometry of its parts, the clamping of range, page and
 * position, the messages that clicks, drags and held arrows send, and its drawing. The layout
 * tests call the pure functions directly. The others use the fixture, whose handler records each
 * WM_VSCROLL. Simple clicks run on the test's own thread by draining the queue. Drags and repeats
 * need a window that handles messages while the user acts, so RunWindow puts it on another thread,
 * Act and the virtual clock drive it, and Close ends it before the records are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// A window of 200 × 217 at the screen's origin with a vertical bar: the bar is x 183 to 200, its arrows are 17 high
// and its track y 17 to 200. With the range 0 to 99 and a page of 10 the thumb is 18 high and moves over 165 pixels
// for the positions 0 to 90, so at 45 it covers y 99 to 117.
constexpr RECT kWindow{0, 0, 200, 217};
// About the middle of the bar's width, so a test only varies y to reach another part.
constexpr LONG kBarX = 191;

// One WM_VSCROLL message, taken apart: the low word of wParam is the code and the high word the
// position.
struct Scrolled {
    WORD code;
    WORD pos;
    bool operator==(const Scrolled&) const = default;
};

class ScrollBar : public ::testing::Test {
protected:
    HWND Make(DWORD style = WS_POPUP | WS_VISIBLE | WS_VSCROLL) {
        return m_windows.Make({.style = style, .rect = kWindow});
    }

    // Sets the whole state at once. The minimum is left at the struct's default, so the range is 0
    // to 99 and the highest position 90.
    static void SetRange(HWND hwnd, int pos) {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMax = 99;
        info.nPage = 10;
        info.nPos = pos;
        SetScrollInfo(hwnd, SB_VERT, &info, true);
    }

    static int TrackPos(HWND hwnd) {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_VERT, &info);
        return info.nTrackPos;
    }

    // A window together with the pending call of the thread that serves it. Close needs both: the
    // handle to post to and the call to wait for.
    struct RunningWindow {
        HWND hwnd = nullptr;
        test::LayerCall<bool> call;
    };

    // A window on a thread of the layer, with the bar at 45, handling its messages until it is closed, so that the
    // test acts as the user meanwhile and runs the virtual clock.
    RunningWindow RunWindow() {
        std::atomic<HWND> made{nullptr};
        auto call = test::CallOnLayerThread([this, &made] {
            const HWND hwnd = Make();
            SetRange(hwnd, 45);
            // Stored only after the range is set, since the test starts to act as soon as it sees
            // the handle.
            made = hwnd;
            MSG msg;
            // IsWindow is asked first, so the loop ends once handling WM_CLOSE has destroyed the
            // window, with no need of a quit message.
            while (IsWindow(hwnd) && GetMessage(&msg, nullptr, 0, 0)) {
                if (msg.message == WM_CLOSE) {
                    // Read before the message is dispatched, while the window and its bar still
                    // exist.
                    SCROLLINFO info{.fMask = SIF_POS};
                    GetScrollInfo(hwnd, SB_VERT, &info);
                    m_posAtClose = info.nPos;
                }
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            return true;
        });
        // The lambda writes to the local `made`, so this function waits for that store before it
        // returns.
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return made.load() != nullptr; }, 1000));
        return {made.load(), std::move(call)};
    }

    // Once the call has returned, the window's thread adds nothing more, so a test may read the
    // plain vectors without a lock. Until then only the atomics are for reading.
    void Close(RunningWindow& window) {
        PostMessage(window.hwnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(test::RunUntilReturned(*m_clock, window.call));
    }

    // Input of the user, then time until the window's thread has handled it.
    void Act(UINT message, POINT at) {
        InjectMouse(message, at);
        EXPECT_TRUE(test::RunFor(*m_clock, 1));
    }

    std::vector<WORD> Codes() const {
        std::vector<WORD> codes;
        for (const auto& each : m_scrolled) {
            codes.push_back(each.code);
        }
        return codes;
    }

    // Declared first, so that it outlives the windows that run on it.
    ScopedVirtualClock m_clock;
    std::vector<Scrolled> m_scrolled;
    std::vector<int> m_trackPos;            // as GetScrollInfo gave it while the window handled each message
    std::atomic<std::size_t> m_scrolls{0};  // read by a test while another thread scrolls
    std::vector<UINT> m_clientMouse;
    // Optional hook, run on the thread that handles the message, after the message has been
    // recorded.
    std::function<void(const Scrolled&)> m_onScroll;
    std::atomic<int> m_posAtClose{-1};  // the bar's position when the window was closed
    // Marks only WM_VSCROLL as handled. Mouse messages of the client area are noted but left to
    // the default handling. The handler never sets the position, so the bar stays where the test
    // put it.
    test::Handler m_handler = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        if (message == WM_VSCROLL) {
            handled = true;
            m_scrolled.push_back({LOWORD(wParam), HIWORD(wParam)});
            m_trackPos.push_back(TrackPos(hwnd));
            ++m_scrolls;
            if (m_onScroll) {
                m_onScroll(m_scrolled.back());
            }
        } else if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
            m_clientMouse.push_back(message);
        }
        return 0;
    };
    // Declared last and so destroyed first, while the handler and the records it writes to still
    // exist.
    test::TestWindows m_windows{&m_handler};
};

TEST(ScrollBarLayout, TheThumbStandsForThePositionAndBack) {
    constexpr RECT bar{183, 0, 200, 217};
    struct Case {
        detail::ScrollState state;
        RECT thumb;
    };
    // The track is 183 long and the range has 100 positions, so a page of 10 gives a thumb of 18.
    // It moves over 165 pixels for 90 positions: position 45 lies at 82.5, taken as 82, and 17 +
    // 82 = 99. Back again, 82 × 90 / 165 is 44.7, which has to round to 45. While tracking, the
    // thumb shows trackPos 90 and not pos 12.
    const Case cases[] = {
        {{.max = 99, .page = 10, .pos = 0}, {183, 17, 200, 35}},
        {{.max = 99, .page = 10, .pos = 45}, {183, 99, 200, 117}},
        {{.max = 99, .page = 10, .pos = 90}, {183, 182, 200, 200}},
        {{.max = 99, .page = 10, .pos = 12, .trackPos = 90, .tracking = true}, {183, 182, 200, 200}},
        // A large range keeps a thumb that can still be taken; without a page it is as long as the bar is wide.
        {{.max = 99999, .page = 10, .pos = 0}, {183, 17, 200, 25}},
        {{.max = 99, .page = 0, .pos = 99}, {183, 183, 200, 200}},
        // Nothing to scroll: no thumb.
        {{.max = 9, .page = 10, .pos = 0}, {}},
        {{.min = 5, .max = 5, .page = 0, .pos = 5}, {}},
    };
    for (const auto& c : cases) {
        const detail::ScrollLayout layout = detail::LayOutScrollBar(bar, true, c.state);
        EXPECT_EQ(layout.thumb, c.thumb) << c.state.max << " " << c.state.pos;
        // Without a thumb there is no place to turn back into a position.
        if (c.thumb.bottom > c.thumb.top) {
            const int shown = c.state.tracking ? c.state.trackPos : c.state.pos;
            EXPECT_EQ(detail::PositionAtThumb(layout, c.state, layout.thumb.top), shown);
        }
    }
}

TEST(ScrollBarLayout, AHorizontalBarIsTheVerticalOneTurned) {
    const detail::ScrollState state{.max = 99, .page = 10, .pos = 45};
    const detail::ScrollLayout layout = detail::LayOutScrollBar({0, 183, 217, 200}, false, state);
    EXPECT_EQ(layout.lineUp, (RECT{0, 183, 17, 200}));
    EXPECT_EQ(layout.lineDown, (RECT{200, 183, 217, 200}));
    EXPECT_EQ(layout.thumb, (RECT{99, 183, 117, 200}));
    // The thumb covers x 99 to 117, so 50 lies before it and 150 after it. In the last check y 182
    // is one pixel above the bar.
    EXPECT_EQ(detail::ScrollPartAt(layout, {50, 190}), detail::ScrollPart::PageUp);
    EXPECT_EQ(detail::ScrollPartAt(layout, {150, 190}), detail::ScrollPart::PageDown);
    EXPECT_EQ(detail::ScrollPartAt(layout, {150, 182}), detail::ScrollPart::Outside);
}

TEST_F(ScrollBar, TheRangeDecidesWhetherTheBarShowsAndKeepsPageAndPositionWithin) {
    struct Case {
        SCROLLINFO set;
        bool shown;
        UINT page;
        int pos;
    };
    // The highest position is max - page + 1, here 99 - 10 + 1 = 90, so 95 becomes 90. A page is
    // held to the length of the range: 500 becomes 10 for 0 to 9. With a page of 0 the position
    // may reach the maximum itself, so 30 becomes 20. When the page covers the range the bar is
    // hidden, unless SIF_DISABLENOSCROLL keeps it.
    const Case cases[] = {
        {{.fMask = SIF_ALL, .nMax = 99, .nPage = 10, .nPos = 50}, true, 10, 50},
        {{.fMask = SIF_ALL, .nMax = 99, .nPage = 10, .nPos = 95}, true, 10, 90},
        {{.fMask = SIF_ALL, .nMax = 99, .nPage = 10, .nPos = -4}, true, 10, 0},
        {{.fMask = SIF_ALL, .nMax = 9, .nPage = 10, .nPos = 3}, false, 10, 0},
        {{.fMask = SIF_ALL, .nMax = 9, .nPage = 500, .nPos = 0}, false, 10, 0},
        {{.fMask = SIF_ALL | SIF_DISABLENOSCROLL, .nMax = 9, .nPage = 10, .nPos = 0}, true, 10, 0},
        {{.fMask = SIF_ALL, .nMin = 10, .nMax = 20, .nPage = 0, .nPos = 30}, true, 0, 20},
    };
    for (const auto& c : cases) {
        // Made without WS_VSCROLL, so it is SetScrollInfo that adds the style, and the client area
        // shrinks by the bar's 17 pixels.
        HWND hwnd = Make(WS_POPUP | WS_VISIBLE);
        EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &c.set, true), c.pos);
        EXPECT_EQ((GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.set.nMax << " " << c.set.nPage;
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, c.shown ? 183 : 200);
        SCROLLINFO got;
        got.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &got));
        EXPECT_EQ(got.nPage, c.page);
        EXPECT_EQ(got.nPos, c.pos);
        EXPECT_EQ(got.nTrackPos, c.pos);
    }
    HWND hwnd = Make();
    SetRange(hwnd, 40);
    SCROLLINFO onlyPos{.fMask = SIF_POS, .nPos = 7};
    EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &onlyPos, false), 7);
    SCROLLINFO got{.fMask = SIF_RANGE | SIF_PAGE};
    GetScrollInfo(hwnd, SB_VERT, &got);
    EXPECT_EQ(got.nMax, 99) << "what the mask leaves out stays";
    EXPECT_EQ(got.nPage, 10u);
    // 2 is neither SB_HORZ nor SB_VERT, so the call sets nothing and reports the bad parameter.
    EXPECT_EQ(SetScrollInfo(hwnd, 2, &onlyPos, false), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ScrollBar, AClickOnEachPartSendsItsCodeAndTheEnd) {
    struct Case {
        POINT at;
        std::vector<Scrolled> sent;
    };
    // With the thumb at y 99 to 117, 50 is the track above it and 150 the track below. Only the
    // thumb codes carry a position; the others send 0. A thumb pressed and released without a move
    // sends no SB_THUMBTRACK.
    const Case cases[] = {
        {{kBarX, 5}, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {{kBarX, 210}, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {{kBarX, 50}, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {{kBarX, 150}, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {{kBarX, 105}, {{SB_THUMBPOSITION, 45}, {SB_ENDSCROLL, 0}}},
    };
    HWND hwnd = Make();
    SetRange(hwnd, 45);
    for (const auto& c : cases) {
        m_scrolled.clear();
        InjectMouse(WM_LBUTTONDOWN, c.at);
        // Press and release are both queued before the queue runs, so a click is one step with no
        // repeat.
        InjectMouse(WM_LBUTTONUP, c.at);
        test::RunQueueUntilIdle();
        EXPECT_EQ(m_scrolled, c.sent) << c.at.y;
        EXPECT_EQ(GetCapture(), nullptr);
    }
    EXPECT_TRUE(m_clientMouse.empty()) << "the bar is not the client area";
    m_scrolled.clear();
    SCROLLINFO nothingToScroll{.fMask = SIF_ALL | SIF_DISABLENOSCROLL, .nMax = 9, .nPage = 10};
    SetScrollInfo(hwnd, SB_VERT, &nothingToScroll, true);
    InjectMouse(WM_LBUTTONDOWN, {kBarX, 210});
    InjectMouse(WM_LBUTTONUP, {kBarX, 210});
    test::RunQueueUntilIdle();
    EXPECT_TRUE(m_scrolled.empty()) << "a disabled bar sends nothing";
    // The counterpart to the check for an empty list above: a click beside the bar is recorded.
    InjectMouse(WM_LBUTTONDOWN, {100, 100});
    test::RunQueueUntilIdle();
    EXPECT_EQ(m_clientMouse, std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(ScrollBar, DraggingTheThumbTracksItWithTheCaptureAndLetsGoWhereItStands) {
    auto window = RunWindow();
    const HWND hwnd = window.hwnd;
    Act(WM_LBUTTONDOWN, {kBarX, 105});  // 6 pixels into the thumb
    EXPECT_EQ(GetCapture(), hwnd);
    // The grip stays 6 pixels below the thumb's top. At y 188 the top is 182, the end of the
    // track, which is position 90. At 400 the thumb is held there, and as the position is
    // unchanged no message is sent. At y 0 it is held at the start, even with x far outside the
    // window. At 105 the top is 99 again, position 45. So four moves send three messages.
    for (const POINT to : {POINT{kBarX, 105 + 83}, POINT{kBarX, 400}, POINT{500, 0}, POINT{kBarX, 105}}) {
        Act(WM_MOUSEMOVE, to);
    }
    Act(WM_LBUTTONUP, {kBarX, 105});
    EXPECT_EQ(GetCapture(), nullptr);
    Close(window);
    const std::vector<Scrolled> sent{
        {SB_THUMBTRACK, 90}, {SB_THUMBTRACK, 0}, {SB_THUMBTRACK, 45}, {SB_THUMBPOSITION, 45}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(m_scrolled, sent);
    ASSERT_EQ(m_trackPos.size(), sent.size());
    // The fifth message, SB_ENDSCROLL, carries 0 and no position, so it is left out.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m_trackPos[i], m_scrolled[i].pos) << "the bar says where the thumb is dragged";
    }
    EXPECT_TRUE(m_clientMouse.empty());
    EXPECT_EQ(m_posAtClose.load(), 45) << "the window, not the bar, moves the position";
}

TEST_F(ScrollBar, AHeldArrowRepeatsOnTheClockWhileThePointerStaysOnIt) {
    std::vector<std::uint64_t> down;
    // Runs on the window's thread; `down` is read only after Close.
    m_onScroll = [&](const Scrolled& scrolled) {
        if (scrolled.code == SB_LINEDOWN) {
            down.push_back(GetClock().TickMs());
        }
    };
    auto window = RunWindow();
    InjectMouse(WM_LBUTTONDOWN, {kBarX, 210});
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_scrolls.load() >= 4; }, 10000));
    Act(WM_MOUSEMOVE, {kBarX, 100});  // onto the track: the arrow repeats no more
    // A second would be time for some twenty more repeats at 50 ms, so exactly four entries prove
    // that the repeat stopped.
    ASSERT_TRUE(test::RunFor(*m_clock, 1000));
    Act(WM_LBUTTONUP, {kBarX, 100});
    Close(window);
    // The first repeat comes 250 ms after the press and the next ones 50 ms apart. The count is
    // asserted because the lines below index up to 3.
    ASSERT_EQ(down.size(), 4u);
    EXPECT_EQ(down[1] - down[0], 250u);
    EXPECT_EQ(down[2] - down[1], 50u);
    EXPECT_EQ(down[3] - down[2], 50u);
    EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBar, TheBarIsDrawnWithItsThumbAtThePosition) {
    HWND hwnd = Make();
    SetRange(hwnd, 90);
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(hwnd));
    ASSERT_TRUE(rendering);
    const auto at = [&](int x, int y) { return rendering->pixels[static_cast<std::size_t>(y) * rendering->width + x]; };
    const auto pixel = [](COLORREF colour) {
        // A COLORREF has red in its lowest byte, while a pixel has blue there and an opaque alpha
        // on top, so the channels are put together again.
        return 0xFF000000 | GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    };
    // At position 90 the thumb covers y 182 to 200: row 60 is bare track and row 190 is thumb. The
    // point (186, 3) is near the arrow's corner, clear of the glyph that (191, 9) hits in the
    // middle.
    EXPECT_EQ(at(kBarX, 60), pixel(GetSysColor(COLOR_SCROLLBAR))) << "the track";
    EXPECT_EQ(at(kBarX, 190), pixel(GetSysColor(COLOR_BTNFACE))) << "the thumb at the end";
    EXPECT_EQ(at(186, 3), pixel(GetSysColor(COLOR_BTNFACE))) << "the arrow's face";
    EXPECT_NE(at(kBarX, 9), pixel(GetSysColor(COLOR_BTNFACE))) << "the arrow's glyph";
}

}  // namespace
