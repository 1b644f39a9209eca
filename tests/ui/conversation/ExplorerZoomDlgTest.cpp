/*
 * Checks the zoom dialog from its arithmetic to its effect on a web view. ZoomScale is tested
 * alone; the dialog runs modally on the harness's UI thread over a window with a RecordingWebView,
 * while the test sends keys and clicks and compares text, slider and spin. Open sets the view's
 * zoom, notes how many SetZoom calls there are and starts the dialog; Written then tells which
 * zooms the dialog itself applied, and Result how it ended. A dialog has to end before the next
 * Open, which replaces the dialog, the count and the result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CLanguageMngWin32.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/chat/CExplorerZoomDlg.h"
#include "ui/conversation/chat/ZoomScale.h"

namespace {

using namespace plat;
using conversation::ZoomScale;

// Ids by which the tests reach the dialog's controls; they have to agree with those the dialog
// gives them.
constexpr int kSlider = 1204;
constexpr int kExplorerZoomDlgCaption = 1371;
constexpr int kValue = 1460;
constexpr int kSpin = 1461;
constexpr int kReset = 1462;

// A position is 1000 times the decimal logarithm of the zoom, cut down to a whole number, and the
// way back is cut down too. 125 gives 2096.9 and so 2096, but 2096 gives 124.7 and so 124: going
// there and back can lose a percent.
TEST(ZoomScale, TheSliderWorksInThousandthsOfADecadeAndTheSpinStopsAtTheBounds) {
    const struct {
        int zoom;
        int position;
    } kPositions[] = {{10, 1000}, {100, 2000}, {125, 2096}, {1000, 3000}, {11, 1041}, {999, 2999}};
    for (const auto& test : kPositions) {
        EXPECT_EQ(ZoomScale::SliderPositionOf(test.zoom), test.position) << test.zoom;
    }
    const struct {
        int position;
        int zoom;
    } kZooms[] = {{1000, 10}, {2000, 100}, {2096, 124}, {2097, 125}, {3000, 1000}, {2999, 997}};
    for (const auto& test : kZooms) {
        EXPECT_EQ(ZoomScale::ZoomAt(test.position), test.zoom) << test.position;
    }
    // A step is held within 10 to 1000 and yields no value when the zoom would stay as it is: 995
    // by 10 gives 1000, while 1000 by 1 and 100 by 0 give nothing. The deltas of 0x7FFFFFFF make
    // sure that a sum beyond the range of int still ends at the bound.
    const struct {
        int current;
        int delta;
        std::optional<int> zoom;
    } kSteps[] = {{100, 1, 101},        {100, -1, 99},   {995, 10, 1000}, {15, -10, 10}, {1000, 1, {}},
                  {10, -1, {}},         {1000, -1, 999}, {10, 1, 11},     {100, 0, {}},  {999, 0x7FFFFFFF, 1000},
                  {11, -0x7FFFFFFF, 10}};
    for (const auto& test : kSteps) {
        EXPECT_EQ(ZoomScale::Stepped(test.current, test.delta), test.zoom) << test.current << " by " << test.delta;
    }
    EXPECT_EQ(ZoomScale::Clamped(5), 10);
    EXPECT_EQ(ZoomScale::Clamped(5000), 1000);
}

// The chat window stand-in: a window holding a recording web view at the zoom the test sets, over which the dialog
// runs modally.
class ExplorerZoomDlgTest : public ::testing::Test {
protected:
    ExplorerZoomDlgTest() {
        // The dialog takes its texts from this language manager. Its folder does not exist, and
        // the tests expect the English texts.
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        DialogTemplate window;
        window.style = WS_POPUP | WS_VISIBLE;
        window.rect = {0, 0, 200, 150};
        m_window = m_ui.CreateDialog(window);
        // The view belongs to the window, so the window comes first, and the view is created on
        // the UI thread.
        m_ui.OnUi([&] {
            m_view = std::make_unique<RecordingWebView>(m_window, RECT{0, 0, 100, 100}, WebViewEvents{});
        });
    }
    ~ExplorerZoomDlgTest() override {
        // A test that stopped at a failed assertion may leave the modal loop running. It is ended
        // first, and the view goes in a later UI call, because the dialog was given a plain
        // pointer to it.
        m_ui.OnUi([&] {
            if (m_dialog && m_dialog->m_hWnd) {
                EndDialog(m_dialog->m_hWnd, IDCANCEL);
            }
        });
        m_ui.OnUi([&] { m_view.reset(); });
    }

    // Opens the dialog over the window with the view at `zoom` (no view for none); its window once it runs.
    HWND Open(std::optional<int> zoom) {
        if (zoom) {
            m_ui.OnUi([&] { m_view->SetZoom(*zoom); });
        }
        m_dialog = std::make_shared<CExplorerZoomDlg>(&m_client, zoom ? m_view.get() : nullptr);
        // Counted after the SetZoom above and before the dialog starts, so that Written leaves out
        // the test's own call but catches one the dialog makes while opening.
        m_written = m_view->CallsOf("SetZoom").size();
        // Run returns when the dialog ends, so it is started without waiting for it and its result
        // arrives through the future.
        m_result = m_ui.Start([this] { return m_dialog->Run(m_window); });
        return m_dialog->m_hWnd;
    }
    // The zooms the dialog wrote to the view since it opened.
    std::vector<int> Written() {
        std::vector<int> zooms;
        const auto calls = m_ui.OnUi([&] { return m_view->CallsOf("SetZoom"); });
        for (std::size_t at = m_written; at < calls.size(); ++at) {
            zooms.push_back(calls[at].arguments.asInt());
        }
        return zooms;
    }
    // What the three controls show together: the value's text, which begins with a blank, the
    // slider's position in thousandths of a decade, and the spin's position in percent.
    struct Shown {
        std::wstring text;
        LRESULT slider;
        LRESULT spin;
        bool operator==(const Shown&) const = default;
    };
    Shown Controls(HWND dialog) {
        return {m_ui.Text(dialog, kValue), m_ui.Send(dialog, kSlider, TBM_GETPOS),
                m_ui.Send(dialog, kSpin, UDM_GETPOS32)};
    }
    // The dialog's result once it ended, 0 while it runs.
    INT_PTR Result() {
        m_ui.RunUntilIdle();
        // The zero wait merely polls. get() uses the future up, so the result of an ended dialog
        // can be fetched once per Open.
        return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? m_result.get() : 0;
    }

    test::RecordingClient m_client;
    test::UiHarness m_ui;
    HWND m_window = nullptr;
    std::unique_ptr<RecordingWebView> m_view;
    std::shared_ptr<CExplorerZoomDlg> m_dialog;
    std::size_t m_written = 0;
    std::future<INT_PTR> m_result;
};

// The slider stands at 2096, which alone would read as 124. The text and the spin keep 125 and
// nothing is written, so placing the slider must not count as a change by the user.
TEST_F(ExplorerZoomDlgTest, OpeningAt125PercentShowsItEverywhereWithoutWritingIt) {
    const HWND dialog = Open(125);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Controls(dialog), (Shown{L" 125%", 2096, 125}));
    EXPECT_EQ(m_ui.Text(dialog), L"Adjust optical zoom");
    EXPECT_EQ(m_ui.Text(dialog, kExplorerZoomDlgCaption), L"Current zoom value");
    EXPECT_EQ(m_ui.Text(dialog, IDOK), L"OK");
    EXPECT_EQ(m_ui.Text(dialog, kReset), L"Reset");
    EXPECT_TRUE(m_ui.OnUi([&] { return GetWindowLongPtr(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST; }));
    EXPECT_TRUE(Written().empty());
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
    EXPECT_TRUE(Written().empty());
}

// The second press at a bound changes nothing and writes nothing, so 999 and 11 leave one written
// zoom each. From 100 both presses count: 101 puts the slider at 2004 and 102 at 2008.
TEST_F(ExplorerZoomDlgTest, TheSpinStepsAndStopsAtTenAndAThousand) {
    const struct {
        int opening;
        UINT key;
        Shown afterOne;
        Shown afterTwo;
        std::vector<int> written;
    } kCases[] = {
        {999, VK_UP, {L" 1000%", 3000, 1000}, {L" 1000%", 3000, 1000}, {1000}},
        {11, VK_DOWN, {L" 10%", 1000, 10}, {L" 10%", 1000, 10}, {10}},
        {100, VK_UP, {L" 101%", 2004, 101}, {L" 102%", 2008, 102}, {101, 102}},
    };
    for (const auto& test : kCases) {
        const HWND dialog = Open(test.opening);
        // Keys go to the control with the focus; with the value focused, the up and down arrows
        // work the spin.
        m_ui.Focus(dialog, kValue);
        m_ui.Press(test.key);
        EXPECT_EQ(Controls(dialog), test.afterOne) << test.opening;
        m_ui.Press(test.key);
        EXPECT_EQ(Controls(dialog), test.afterTwo) << test.opening;
        EXPECT_EQ(Written(), test.written) << test.opening;
        m_ui.Click(dialog, IDOK);
        EXPECT_EQ(Result(), IDOK);
    }
}

TEST_F(ExplorerZoomDlgTest, TheSlidersEndsGiveTenAndAThousandAnd2096Gives124WithoutMovingBack) {
    const HWND dialog = Open(100);
    m_ui.Focus(dialog, kSlider);
    m_ui.Press(VK_END);
    EXPECT_EQ(Controls(dialog), (Shown{L" 1000%", 3000, 1000}));
    m_ui.Press(VK_HOME);
    EXPECT_EQ(Controls(dialog), (Shown{L" 10%", 1000, 10}));
    // Puts the slider one short, so that a single press of the right arrow lands on 2096. That
    // reads as 124, whose own position would be 2093; the slider has to stay where the user moved
    // it.
    m_ui.Send(dialog, kSlider, TBM_SETPOS, 1, 2095);
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(Controls(dialog), (Shown{L" 124%", 2096, 124}));
    EXPECT_EQ(Written(), (std::vector<int>{1000, 10, 124}));
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
    EXPECT_EQ(m_ui.OnUi([&] { return m_view->Zoom(); }), 124) << "OK keeps the zoom applied last";
}

TEST_F(ExplorerZoomDlgTest, ResetAt100ChangesNothingAndCancelRestoresTheOpeningZoom) {
    HWND dialog = Open(100);
    // The zoom is 100 already, so Reset has nothing to write, and Cancel has nothing to restore.
    m_ui.Click(dialog, kReset);
    EXPECT_TRUE(Written().empty());
    m_ui.Click(dialog, IDCANCEL);
    EXPECT_EQ(Result(), IDCANCEL);

    dialog = Open(125);
    m_ui.Focus(dialog, kSlider);
    m_ui.Press(VK_END);
    m_ui.Click(dialog, kReset);
    m_ui.Focus(dialog, kValue);
    m_ui.Press(VK_DOWN);
    EXPECT_EQ(Controls(dialog), (Shown{L" 99%", 1995, 99}));
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
    // End, Reset and the down arrow write 1000, 100 and 99. Escape counts as Cancel and writes the
    // opening 125 back, not the 100 of the Reset.
    EXPECT_EQ(Written(), (std::vector<int>{1000, 100, 99, 125}));
    EXPECT_EQ(m_ui.OnUi([&] { return m_view->Zoom(); }), 125);
}

TEST_F(ExplorerZoomDlgTest, AViewThatDoesNotAnswerCountsAs100AndOneOutOfRangeIsShownAtItsBound) {
    // The dialog gets a null view here. The fixture's own view still exists, which lets Written
    // show that it was left alone.
    HWND dialog = Open(std::nullopt);
    EXPECT_EQ(Controls(dialog), (Shown{L" 100%", 2000, 100}));
    EXPECT_EQ(m_dialog->GetOpeningZoom(), 100);
    m_ui.Click(dialog, IDCANCEL);
    EXPECT_EQ(Result(), IDCANCEL);
    EXPECT_TRUE(Written().empty());

    // A zoom of 5 is shown as 10 but not corrected in the view while the dialog is open. Cancel
    // then writes the 5 that was read, not the 10 that was shown, and that is the single write.
    const struct {
        int read;
        Shown shown;
    } kCases[] = {{5, {L" 10%", 1000, 10}}, {0, {L" 10%", 1000, 10}}, {2500, {L" 1000%", 3000, 1000}}};
    for (const auto& test : kCases) {
        dialog = Open(test.read);
        EXPECT_EQ(Controls(dialog), test.shown) << test.read;
        m_ui.Click(dialog, IDCANCEL);
        EXPECT_EQ(Result(), IDCANCEL);
        EXPECT_EQ(Written(), std::vector<int>{test.read}) << "Cancel writes back what was read";
    }
}

}  // namespace
