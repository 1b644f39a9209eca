/*
 * Checks on a virtual X display how a child window lends its client area to another toolkit's
 * window. The fixture creates a frame and a child, starts the presenter, and plays the toolkit
 * with a separate X client that is put into the slot the child gives out. The tests move, hide or
 * destroy the windows through the platform's own calls, then run the message queue and poll that
 * client until it sees the result. The last test covers the answers when there is no slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/ui/ForeignChild.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XEmbedClient.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

constexpr std::uint32_t kPlugColour = 0x2080C0;
constexpr RECT kFrame{40, 30, 240, 180};  // the top-level window, on the screen
constexpr RECT kChild{20, 10, 120, 90};   // the child with the slot, in the frame's client area

// The static is initialised once per process, so the fixture and the test without one may both
// call this, in whatever order gtest runs them.
void Register() {
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = L"TalvikForeignHost";
        return RegisterClass(&windowClass);
    }();
    (void)registered;
}

// A top-level window with a child that holds an embedded toolkit's window, on a display with the presenter, and
// that toolkit played by a client of its own.
class X11Embedding : public ::testing::Test {
protected:
    X11Embedding() : m_display(320, 240) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        Register();
        m_frame = CreateWindowEx(0, L"TalvikForeignHost", L"Host", WS_POPUP | WS_VISIBLE, kFrame.left, kFrame.top,
                                 kFrame.right - kFrame.left, kFrame.bottom - kFrame.top, nullptr, 0, nullptr);
        m_child = CreateWindowEx(0, L"TalvikForeignHost", L"", WS_CHILD | WS_VISIBLE, kChild.left, kChild.top,
                                 kChild.right - kChild.left, kChild.bottom - kChild.top, m_frame, 0, nullptr);
        ASSERT_NE(m_child, nullptr);
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        m_user = std::make_unique<test::XTestClient>();
        ASSERT_TRUE(m_user->IsOpen());
    }

    // Also runs after a skipped SetUp, when the handle and the pointers are still null. Destroying
    // the frame takes the child with it, and this happens while the presenter still runs.
    void TearDown() override {
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        m_plug.reset();
        m_presenter.reset();
        m_user.reset();
    }

    // Embeds a toolkit's window in the child's slot, as a plug made for the slot's window.
    void Plug(bool mapped = true) {
        const unsigned long slot = ForeignChildSlot(m_child);
        ASSERT_NE(slot, 0u);
        m_plug = std::make_unique<test::XEmbedClient>(slot, kPlugColour, mapped);
        ASSERT_TRUE(m_plug->IsOpen());
    }

    // Runs the queue until the plug's state passes `check`.
    bool PlugUntil(const std::function<bool(const test::XEmbedClient::State&)>& check) {
        return test::Eventually([&] {
            test::RunQueueUntilIdle();
            // Poll refreshes the snapshot that Now returns, so the check sees what the queue's run
            // just before has led to.
            m_plug->Poll();
            return check(m_plug->Now());
        });
    }

    // Whether the plug covers `rect` (on the screen), where it shows its colour.
    static bool Covers(const test::XEmbedClient::State& state, const RECT& rect) {
        // For the child's first place this asks for x 60, y 40, width 100 and height 80. Position
        // and size alone would not do, as an unmapped window has them too.
        return state.viewable && state.x == rect.left && state.y == rect.top && state.width == rect.right - rect.left &&
               state.height == rect.bottom - rect.top;
    }

    bool ShowsColour(const RECT& rect) {
        const std::vector<std::uint32_t> pixels =
            m_user->Screenshot(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // all_of holds for an empty range, so an empty screenshot has to be refused first.
        return !pixels.empty() &&
               std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return pixel == kPlugColour; });
    }

    // The frame is a popup without a border, so its client area starts at its own corner and the
    // offsets just add up: kChild becomes {60, 40, 160, 120}. The sum uses kFrame, so it no longer
    // fits once a test moves the frame.
    static RECT OnScreen(const RECT& child) {
        return {kFrame.left + child.left, kFrame.top + child.top, kFrame.left + child.right, kFrame.top + child.bottom};
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<X11Presenter> m_presenter;
    std::unique_ptr<test::XTestClient> m_user;
    std::unique_ptr<test::XEmbedClient> m_plug;
    HWND m_frame = nullptr;
    HWND m_child = nullptr;
};

TEST_F(X11Embedding, AnEmbeddedWindowIsToldAndFillsTheChildsClientArea) {
    Plug();
    EXPECT_TRUE(PlugUntil([](const auto& state) { return Covers(state, OnScreen(kChild)); }));
    EXPECT_TRUE(PlugUntil([&](const auto&) { return m_plug->Embedded(); })) << "the notice may follow the placing";
    EXPECT_EQ(ForeignChildSlot(m_child), m_plug->Now().parent) << "one slot while it lives";
    EXPECT_TRUE(test::Eventually([&] { return ShowsColour(OnScreen(kChild)); }));
}

TEST_F(X11Embedding, TheSlotFollowsTheChildsMovesSizesAndShowing) {
    Plug();
    ASSERT_TRUE(PlugUntil([](const auto& state) { return Covers(state, OnScreen(kChild)); }));
    const RECT moved{50, 40, 110, 140};
    SetWindowPos(m_child, nullptr, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PlugUntil([&](const auto& state) { return Covers(state, OnScreen(moved)); }));
    ShowWindow(m_child, SW_HIDE);
    EXPECT_TRUE(PlugUntil([](const auto& state) { return !state.viewable; }));
    ShowWindow(m_child, SW_SHOW);
    EXPECT_TRUE(PlugUntil([&](const auto& state) { return Covers(state, OnScreen(moved)); }));
    // SWP_NOSIZE makes the two zeros count for nothing. OnScreen still reckons with the old frame,
    // so the expected x is worked out here: 10 + 50 = 60, where it was 90 before.
    SetWindowPos(m_frame, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PlugUntil([&](const auto& state) { return state.viewable && state.x == 10 + moved.left; }));
}

TEST_F(X11Embedding, TheEmbeddedWindowShowsAsItsInfoAsks) {
    Plug(false);
    // A window that is not yet embedded may be hidden too, so the wait also asks for the embedding
    // and the child's width of 100: the plug is taken in and sized, yet stays hidden.
    EXPECT_TRUE(PlugUntil([&](const auto& state) {
        return m_plug->Embedded() && !state.viewable && state.width == kChild.right - kChild.left;
    }));
    m_plug->AskMapped(true);
    EXPECT_TRUE(PlugUntil([](const auto& state) { return state.viewable; }));
    m_plug->AskMapped(false);
    EXPECT_TRUE(PlugUntil([](const auto& state) { return !state.viewable; }));
}

// The toolkit's window outlives the slot: it goes back to the root window, unmapped.
TEST_F(X11Embedding, EndingTheWindowOrHidingItsFrameGivesTheEmbeddedWindowBack) {
    Plug();
    ASSERT_TRUE(PlugUntil([](const auto& state) { return Covers(state, OnScreen(kChild)); }));
    // Kept before hiding, because the next Poll replaces the parent in the state.
    const unsigned long slot = m_plug->Now().parent;
    ShowWindow(m_frame, SW_HIDE);
    EXPECT_TRUE(PlugUntil([&](const auto& state) { return state.parent != slot && !state.viewable; }));
    EXPECT_EQ(ForeignChildSlot(m_child), 0u) << "a hidden frame has no slot";

    ShowWindow(m_frame, SW_SHOW);
    Plug();
    ASSERT_TRUE(PlugUntil([](const auto& state) { return Covers(state, OnScreen(kChild)); }));
    const unsigned long second = m_plug->Now().parent;
    EXPECT_NE(second, slot) << "shown anew, the frame gives a new slot";
    // The other way to lose the slot: the child goes while its frame stays.
    DestroyWindow(m_child);
    EXPECT_TRUE(PlugUntil([&](const auto& state) { return state.parent != second && !state.viewable; }));
}

TEST(ForeignChildSlot, HeadlessOrForNoWindowThereIsNone) {
    Register();
    const HWND hwnd =
        CreateWindowEx(0, L"TalvikForeignHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, nullptr);
    // The window is valid, but no presenter is started here, so there is no X window to lend.
    EXPECT_EQ(ForeignChildSlot(hwnd), 0u);
    DestroyWindow(hwnd);
    // The handle is stale now: the answer is again 0, and the last error tells the cause.
    EXPECT_EQ(ForeignChildSlot(hwnd), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
