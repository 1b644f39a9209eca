/*
 * Tests the harness with which a test drives windows that live on a separate UI thread. Click,
 * Type, Press, Hold and Wheel give input, and results are read back through harness calls or
 * through a function that OnUi runs on that thread. One dialog template and its procedure serve
 * three of the tests and collect clicked ids in a global list; a small window class serves the
 * test of timers and wheel. Timers run on virtual time, which Hold and RunFor move on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Clock.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/window/CWindowImpl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;

constexpr int kName = 10;
constexpr int kRemember = 11;
constexpr int kLocked = 12;

DialogTemplate NameTemplate() {
    // The order of the controls is the tab order, so the edit box gets the first focus and Tab
    // leads to Remember. That box toggles itself because of BS_AUTOCHECKBOX, with no help from the
    // procedure. Ids 1 and 2 are IDOK and IDCANCEL.
    return *ParseDialogTemplate(R"({
        "style": "WS_POPUP | WS_CAPTION | DS_SETFONT", "rect": [20, 20, 160, 70], "caption": "Name",
        "font": {"size": 9, "face": "DejaVu Sans"},
        "controls": [
            {"class": "EDIT", "id": 10, "text": "", "style": "WS_VISIBLE | WS_TABSTOP | WS_BORDER",
             "rect": [5, 5, 150, 12]},
            {"class": "BUTTON", "id": 11, "text": "Remember", "style": "WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX",
             "rect": [5, 22, 70, 12]},
            {"class": "BUTTON", "id": 12, "text": "Locked", "style": "WS_VISIBLE | WS_TABSTOP | WS_DISABLED",
             "rect": [80, 22, 70, 12]},
            {"class": "BUTTON", "id": 1, "text": "OK", "style": "WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON",
             "rect": [50, 50, 50, 14]},
            {"class": "BUTTON", "id": 2, "text": "Cancel", "style": "WS_VISIBLE | WS_TABSTOP", "rect": [105, 50, 50, 14]}
        ]})");
}

// The commands the dialog heard, read by the test once the layer is idle.
std::vector<int> g_commands;

INT_PTR NameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // A nonzero answer leaves it to the dialog manager to focus the first tab stop.
        return 1;
    }
    // BN_CLICKED is 0, which keeps out the edit box's notices, as their codes are not zero. Escape
    // arrives as IDCANCEL with a zero code and so passes like a click on Cancel.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hwnd, LOWORD(wParam));
        }
        return 1;
    }
    return 0;
}

TEST(UiHarness, ADialogFromItsTemplateIsClickedTypedIntoAndRead) {
    test::UiHarness ui;
    // The list outlives a test, so commands of an earlier one must go first.
    g_commands.clear();
    const HWND dialog = ui.CreateDialog(NameTemplate(), NameProc);
    ASSERT_NE(dialog, nullptr);
    // Focus belongs to a thread, so the question has to be asked on the UI thread.
    EXPECT_EQ(ui.OnUi([] { return GetFocus(); }), ui.Item(dialog, kName)) << "the first tab stop has the focus";

    ui.Type(L"Hi there!");
    EXPECT_EQ(ui.Text(dialog, kName), L"Hi there!");
    ui.Press(VK_TAB);
    EXPECT_EQ(ui.OnUi([] { return GetFocus(); }), ui.Item(dialog, kRemember)) << "Tab goes through the dialog manager";

    ui.Click(dialog, kRemember);
    EXPECT_EQ(ui.CheckState(dialog, kRemember), BST_CHECKED);
    ui.Click(dialog, kLocked);
    EXPECT_FALSE(ui.IsEnabled(dialog, kLocked));
    EXPECT_EQ(g_commands, std::vector<int>{kRemember}) << "a disabled button hears no click";
    EXPECT_EQ(ui.Text(dialog), L"Name");
    EXPECT_TRUE(ui.IsVisible(dialog, IDOK));
}

TEST(UiHarness, AModalDialogRunsOnTheUiThreadWhileTheTestDrivesIt) {
    test::UiHarness ui;
    g_commands.clear();
    // Written on the UI thread and read on the test's, hence atomic.
    std::atomic<HWND> shown = nullptr;
    // DialogBoxIndirectParam returns when the dialog ends, so Start hands back a future instead of
    // waiting for the result. The checks below rely on the dialog being up by then.
    auto result = ui.Start([&] {
        return DialogBoxIndirectParam(
            NameTemplate(), nullptr,
            [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
                // The lambda captures nothing, as a plain function pointer is needed, so the
                // address of shown comes in through lParam.
                if (message == WM_INITDIALOG) {
                    reinterpret_cast<std::atomic<HWND>*>(lParam)->store(hwnd);
                }
                return NameProc(hwnd, message, wParam, lParam);
            },
            reinterpret_cast<LPARAM>(&shown));
    });
    ASSERT_NE(shown.load(), nullptr);
    EXPECT_FALSE(test::IsReady(result));
    // Escape becomes an IDCANCEL command, NameProc ends the dialog with that id, and the future
    // receives it.
    ui.Press(VK_ESCAPE);
    ASSERT_TRUE(test::IsReady(result));
    EXPECT_EQ(result.get(), IDCANCEL);
}

// A window that counts its 100 ms timer while the left button is held, and what the wheel turned.
class HoldWindow : public CWindowImpl<HoldWindow> {
public:
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<HoldWindow>;
        // Built at the first message and shared by all windows of the class; the handlers are
        // member pointers applied to the object passed to Process.
        static const Map map = {
            Map::OnMessage(WM_LBUTTONDOWN, &HoldWindow::OnDown),
            Map::OnMessage(WM_LBUTTONUP, &HoldWindow::OnUp),
            Map::OnMessage(WM_TIMER, &HoldWindow::OnTimer),
            Map::OnMessage(WM_MOUSEWHEEL, &HoldWindow::OnWheel),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    // Handlers change these on the UI thread, so the test reads them through OnUi.
    int ticks = 0;
    std::uint64_t heldMs = 0;
    int turned = 0;

private:
    LRESULT OnDown(UINT, WPARAM, LPARAM, bool&) {
        m_pressed = GetClock().TickMs();
        SetTimer(1, 100);
        return 0;
    }
    LRESULT OnUp(UINT, WPARAM, LPARAM, bool&) {
        KillTimer(1);
        heldMs = GetClock().TickMs() - m_pressed;
        return 0;
    }
    LRESULT OnTimer(UINT, WPARAM, LPARAM, bool&) {
        ++ticks;
        return 0;
    }
    LRESULT OnWheel(UINT, WPARAM wParam, LPARAM, bool&) {
        // The high word is signed. Without the cast a turn of -240 would count as 65296.
        turned += static_cast<short>(HIWORD(wParam));
        return 0;
    }

    std::uint64_t m_pressed = 0;
};

TEST(UiHarness, AHeldButtonAndItsTimersRunOnVirtualTimeAndTheWheelTurns) {
    test::UiHarness ui;
    HoldWindow window;
    const HWND hwnd = ui.Create([&] {
        return window.Create(nullptr, {40, 40, 240, 140}, L"Hold", WS_POPUP | WS_VISIBLE);
    });
    ASSERT_NE(hwnd, nullptr);
    ui.Hold(hwnd, 0, 1000);
    EXPECT_EQ(ui.OnUi([&] { return window.heldMs; }), 1000u);
    // One tick per 100 ms makes ten in 1000 ms. The tenth falls due at the moment of release and
    // still counts.
    EXPECT_EQ(ui.OnUi([&] { return window.ticks; }), 10);
    ui.RunFor(1000);
    EXPECT_EQ(ui.OnUi([&] { return window.ticks; }), 10) << "the timer ended with the hold";

    ui.Wheel(hwnd, 0, -2 * WHEEL_DELTA);
    EXPECT_EQ(ui.OnUi([&] { return window.turned; }), -2 * WHEEL_DELTA);
}

TEST(UiHarness, AWindowRendersAsItsReference) {
    test::UiHarness ui;
    const HWND dialog = ui.CreateDialog(NameTemplate(), NameProc);
    // The picture is compared with the box checked, so the reference must show that state.
    ui.Click(dialog, kRemember);
    // The macro must expand to a string literal, since it is joined to the file name at compile
    // time.
    EXPECT_TRUE(ui.MatchesReference(dialog, TALVIK_REFERENCES "/harness-dialog.png"));
}

}  // namespace
