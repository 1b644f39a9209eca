/*
 * Checks a control that paints three sub-buttons from one image strip and reports presses of them
 * to a callback. The fixture's Open builds a dialog with the control between two push buttons,
 * subclasses it, loads the strip and sizes the control so that the strip is centred with a margin
 * on each side. Tests send mouse messages and keys, then read the recorded calls, the focused
 * sub-button, the window text or the rendered pixels. Expected positions come from the shared
 * constants for the normal strip, and the large one is twice that size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CSection.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngResource.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/play/CPlayButton.h"

namespace {

using namespace plat;

constexpr int kPlayButtonFirst = 1;
constexpr int kPlay = 1029;
constexpr int kLast = 2;
constexpr int kWidth = 240;
constexpr int kRowHeight = 26;
// The normal strip (50, 92 and 50 pixels) centred in 240 pixels starts at 24.
constexpr int kOrigin = 24;
// Left edges of the three sub-buttons within the strip, then its end: 0, 50, 50 + 92 = 142 and 142
// + 50 = 192. Sub-button k runs from entry k - 1 to entry k.
constexpr int kStarts[] = {0, 50, 142, 192};

// The middle of sub-button k (1 to 3) in client coordinates.
POINT Middle(int k) {
    // For k = 2 this is 24 + (50 + 142) / 2 = 120 across and 13 down.
    return {kOrigin + (kStarts[k - 1] + kStarts[k]) / 2, kRowHeight / 2};
}

// Keeps the calls in the order they arrive, so a single comparison checks which were made, how
// often and in what sequence.
struct Recorder : IPlayButtonCallback {
    std::vector<std::string> calls;
    void OnPrevious() override { calls.push_back("previous"); }
    void OnPlayPause() override { calls.push_back("play"); }
    void OnNext() override { calls.push_back("next"); }
};

struct Texts : LNG::CSection {
    // The transparent comparator lets find take the string_view key without building a string from
    // it.
    std::map<std::string, std::wstring, std::less<>> texts;
    std::wstring GetText(std::string_view key) override {
        const auto found = texts.find(key);
        // An unknown key gives the same empty string as a text stored empty, so the button can't
        // tell the two apart.
        return found == texts.end() ? std::wstring() : found->second;
    }
    std::shared_ptr<LNG::CSection> GetSection(std::string_view) override { return nullptr; }
};

// A dialog with a push button, the play button and another push button in that tab order; it forwards WM_DRAWITEM
// to the play button and counts its cancels.
class PlayButtonTest : public testing::Test {
protected:
    // Destroys the window before the object that subclasses it, and on the UI thread, while the
    // members that Proc reads still exist.
    ~PlayButtonTest() override {
        m_ui.OnUi([&] {
            DestroyWindow(m_dialog);
            m_button.reset();
        });
    }

    HWND Open(bool large = false) {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE;
        dialog.rect = {0, 0, 400, 120};
        dialog.items = {
            {L"BUTTON", kPlayButtonFirst, L"First", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, {4, 4, 50, 18}},
            {L"BUTTON", kPlay, L"", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, {4, 24, 60, 40}},
            {L"BUTTON", kLast, L"Last", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, {4, 90, 50, 104}}};
        m_dialog = m_ui.CreateDialog(dialog, &Proc, reinterpret_cast<LPARAM>(this));
        m_ui.OnUi([&] {
            // The button is made only after the dialog, so a WM_DRAWITEM arriving before this
            // finds m_button null and Proc skips it.
            m_button = std::make_unique<CPlayButton>(&m_recorder);
            const HWND control = GetDlgItem(m_dialog, kPlay);
            m_button->SubclassWindow(control);
            // Comes after the subclassing, because the button has no image and a row height of 0
            // until it has a parent, and the resize below needs the height.
            m_button->LoadImage(large);
            // The normal control becomes 240 by 26 around a strip of 192, leaving 24 pixels on
            // each side. The large one becomes 480 by 52 around 384, leaving 48.
            SetWindowPos(control, nullptr, 0, 0, large ? 2 * kWidth : kWidth, m_button->GetRowHeight(),
                         SWP_NOMOVE | SWP_NOZORDER);
        });
        return Button();
    }
    HWND Button() { return m_ui.Item(m_dialog, kPlay); }
    void Mouse(UINT message, POINT point) {
        m_ui.OnUi([&] { test::input::Mouse(message, Button(), point); });
    }
    HWND Focus() {
        // GetFocus answers for the calling thread, so it has to run on the UI thread.
        return m_ui.OnUi([] { return GetFocus(); });
    }
    int Focused() {
        return m_ui.OnUi([&] { return m_button->GetFocusedSubButton(); });
    }
    // The caller owns the returned bitmap and frees it with DeleteObject.
    HBITMAP Render() {
        return m_ui.OnUi([&] { return RenderWindow(Button()); });
    }

    static INT_PTR Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtr(hwnd, GWLP_USERDATA, lParam);
            // Zero tells the dialog not to set a default focus; the tests that use keys place it
            // themselves first.
            return 0;
        }
        auto* self = reinterpret_cast<PlayButtonTest*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (!self) {
            return 0;
        }
        if (message == WM_DRAWITEM && self->m_button) {
            // Sends the message on to the control's own window, where the subclassing object gets
            // to draw it.
            return SendMessage(self->m_button->GetHwnd(), message, wParam, lParam);
        }
        // The dialog turns Escape into this command. It is counted and reported as handled without
        // closing the dialog, so a test can still look at the focus afterwards.
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            ++self->m_cancels;
            return 1;
        }
        return 0;
    }

    test::UiHarness m_ui;
    Recorder m_recorder;
    std::unique_ptr<CPlayButton> m_button;
    HWND m_dialog = nullptr;
    int m_cancels = 0;
};

// The box around the pixels in which two renderings of one size differ; empty when none do.
RECT DifferenceBox(HBITMAP a, HBITMAP b) {
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // exclusive: a lone difference at (5, 3) gives {5, 3, 6, 4}. Both bitmaps must have the same
    // size, as b is read with a's index.
    RECT box{a->width, a->height, 0, 0};
    for (int y = 0; y < a->height; ++y) {
        for (int x = 0; x < a->width; ++x) {
            const std::size_t at = std::size_t(y) * a->width + x;
            if (a->PixelData()[at] != b->PixelData()[at]) {
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
            }
        }
    }
    // Right is at least 1 once a pixel has differed, so 0 means that none did.
    return box.right ? box : RECT{};
}

// Sub-button k's focus rectangle: 2 pixels inside it on every side.
RECT FocusBox(int k) {
    // Sub-button 1 gives {26, 2, 72, 24} and sub-button 3 gives {168, 2, 214, 24}.
    return {kOrigin + kStarts[k - 1] + 2, 2, kOrigin + kStarts[k] - 2, kRowHeight - 2};
}

TEST(PlayStripLayout, TheColumnsBetweenSubButtonsAndPointsOutsideTheRowHitNothing) {
    const kit::PlayStripLayout normal{{50, 92, 50}, 26};
    const kit::PlayStripLayout large{{100, 184, 100}, 52};
    // The strip is centred in the client width, and the first column of sub-buttons 2 and 3 hits
    // nothing. In 240 pixels it starts at (240 - 192) / 2 = 24, so column 24 + 50 = 74 is dead. In
    // 100 pixels it starts at (100 - 192) / 2 = -46, so a point at -46 still hits sub-button 1.
    const struct {
        const kit::PlayStripLayout& layout;
        int clientWidth;
        POINT point;
        int hit;
    } kCases[] = {
        {normal, 192, {0, 0}, 1},    {normal, 192, {49, 25}, 1},  {normal, 192, {50, 10}, 0},
        {normal, 192, {51, 10}, 2},  {normal, 192, {141, 10}, 2}, {normal, 192, {142, 10}, 0},
        {normal, 192, {143, 10}, 3}, {normal, 192, {191, 10}, 3}, {normal, 192, {192, 10}, 0},
        {normal, 192, {10, -1}, 0},  {normal, 192, {10, 26}, 0},  {normal, 240, {23, 10}, 0},
        {normal, 240, {24, 10}, 1},  {normal, 240, {74, 10}, 0},  {normal, 240, {166, 10}, 0},
        {normal, 240, {215, 10}, 3}, {normal, 240, {216, 10}, 0}, {normal, 100, {-46, 10}, 1},
        {large, 384, {100, 51}, 0},  {large, 384, {101, 51}, 2},  {large, 384, {284, 0}, 0},
        {large, 384, {285, 0}, 3},   {large, 384, {383, 0}, 3},   {large, 384, {99, 52}, 0},
        {normal, 192, {-1, 10}, 0},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(test.layout.HitTest(test.clientWidth, test.point), test.hit)
            << test.layout.widths[0] << " in " << test.clientWidth << " at " << test.point.x << "," << test.point.y;
    }
    EXPECT_EQ(normal.StripWidth(), 192);
    EXPECT_EQ(large.Start(3), 284);
}

TEST_F(PlayButtonTest, SelectImageSetsTheWidthsAndNamesTheStripOfItsSize) {
    // Choosing an image needs neither a window nor a callback: it returns the image's number and
    // sets the widths at once, while the row height waits for the loaded image.
    CPlayButton button(nullptr);
    EXPECT_EQ(button.GetStripWidth(), 192);
    EXPECT_EQ(button.SelectImage(true), 386);
    EXPECT_EQ(button.GetStripWidth(), 384);
    EXPECT_EQ(button.SelectImage(false), 301);
    EXPECT_EQ(button.GetStripWidth(), 192);
    EXPECT_EQ(button.GetRowHeight(), 0) << "no image before it has a parent";

    Open(true);
    EXPECT_EQ(m_button->GetStripWidth(), 384);
    EXPECT_EQ(m_button->GetRowHeight(), 52);
    // The large strip starts at 48 and its first sub-button is 100 wide, so column 148 is the dead
    // one and 149 is the first of sub-button 2.
    EXPECT_EQ(m_ui.OnUi([&] { return m_button->HitTest({2 * kOrigin + 100, 10}); }), 0);
    EXPECT_EQ(m_ui.OnUi([&] { return m_button->HitTest({2 * kOrigin + 101, 10}); }), 2);
}

TEST_F(PlayButtonTest, APressCountsOnlyWhenReleasedOverTheSubButtonItStartedOn) {
    Open();
    // Column 74, the first of sub-button 2, which belongs to no sub-button.
    const POINT kDeadColumn{kOrigin + 50, kRowHeight / 2};
    const struct {
        POINT press;
        POINT release;
        std::vector<std::string> calls;
    } kCases[] = {
        {Middle(2), Middle(3), {}},
        {Middle(2), Middle(2), {"play"}},
        {Middle(1), Middle(1), {"previous"}},
        {Middle(3), Middle(3), {"next"}},
        {Middle(3), kDeadColumn, {}},
        {kDeadColumn, kDeadColumn, {}},
        {Middle(1), {Middle(1).x, kRowHeight + 5}, {}},
    };
    for (const auto& test : kCases) {
        m_recorder.calls.clear();
        Mouse(WM_LBUTTONDOWN, test.press);
        // The capture is taken by a press on the dead column too, and the release must give it up
        // in every case, whether or not it led to a call.
        EXPECT_EQ(m_ui.OnUi([] { return GetCapture(); }), Button());
        Mouse(WM_MOUSEMOVE, test.release);
        Mouse(WM_LBUTTONUP, test.release);
        EXPECT_EQ(m_recorder.calls, test.calls) << test.press.x << " to " << test.release.x << "," << test.release.y;
        EXPECT_EQ(m_ui.OnUi([] { return GetCapture(); }), nullptr);
    }
}

TEST_F(PlayButtonTest, AClickFocusesWithoutTheRectangleAndTabbingInDrawsItAroundPreviousOrNext) {
    Open();
    const HBITMAP unfocused = Render();
    m_ui.Click(Button(), Middle(2));
    EXPECT_EQ(Focus(), Button());
    const HBITMAP clicked = Render();
    // The empty box means that taking the focus by a click leaves every pixel as it was.
    EXPECT_EQ(DifferenceBox(unfocused, clicked), RECT{});

    // Moves the focus off the control, so that Tab enters it from the front and lands on
    // sub-button 1. Shift+Tab from the last button below enters from the back and lands on 3.
    m_ui.Focus(m_dialog, kPlayButtonFirst);
    m_ui.Press(VK_TAB);
    EXPECT_EQ(Focus(), Button());
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(m_ui.Text(Button()), L"Previous message");
    const HBITMAP tabbed = Render();
    // The two renderings may differ only within the rectangle around the focused sub-button, and
    // the differences must reach all four of its sides.
    EXPECT_EQ(DifferenceBox(unfocused, tabbed), FocusBox(1));

    m_ui.Focus(m_dialog, kLast);
    m_ui.Press(VK_TAB, VK_SHIFT);
    EXPECT_EQ(Focus(), Button());
    EXPECT_EQ(Focused(), 3);
    EXPECT_EQ(m_ui.Text(Button()), L"Next message");
    const HBITMAP back = Render();
    EXPECT_EQ(DifferenceBox(unfocused, back), FocusBox(3));
    for (const HBITMAP rendering : {unfocused, clicked, tabbed, back}) {
        DeleteObject(rendering);
    }
}

TEST_F(PlayButtonTest, TheKeysWalkTheSubButtonsAndLeaveAtTheEndsForTheDialogsTabStops) {
    Open();
    // Each step starts from the state the one before it left, so their order matters. When the
    // focus leaves the control, the focused sub-button and the text stay: Down on sub-button 3
    // goes to the last button with 3 still set.
    const struct {
        UINT key;
        UINT modifier;
        int focus;  // the control id with the focus afterwards
        int focused;
        const wchar_t* text;
    } kSteps[] = {
        {VK_TAB, 0, kPlay, 1, L"Previous message"},    {VK_TAB, 0, kPlay, 2, L"Play"},
        {VK_RIGHT, 0, kPlay, 3, L"Next message"},      {VK_DOWN, 0, kLast, 3, L"Next message"},
        {VK_TAB, VK_SHIFT, kPlay, 3, L"Next message"}, {VK_LEFT, 0, kPlay, 2, L"Play"},
        {VK_UP, 0, kPlay, 1, L"Previous message"},     {VK_TAB, VK_SHIFT, kPlayButtonFirst, 1, L"Previous message"},
    };
    m_ui.Focus(m_dialog, kPlayButtonFirst);
    for (const auto& step : kSteps) {
        m_ui.Press(step.key, step.modifier);
        EXPECT_EQ(Focus(), m_ui.Item(m_dialog, step.focus)) << step.key << " to " << step.text;
        EXPECT_EQ(Focused(), step.focused) << step.key << " to " << step.text;
        EXPECT_EQ(m_ui.Text(Button()), step.text);
    }
    // Moving between sub-buttons must not press any of them.
    EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(PlayButtonTest, SpaceAndEnterPressTheFocusedSubButtonAndEscapeGoesToTheDialog) {
    Open();
    m_ui.Focus(m_dialog, kPlayButtonFirst);
    m_ui.Press(VK_TAB);
    m_ui.Press(VK_SPACE);
    m_ui.Press(VK_RIGHT);
    m_ui.Press(VK_RETURN);
    m_ui.Press(VK_RIGHT);
    m_ui.Press(VK_SPACE);
    EXPECT_EQ(m_recorder.calls, (std::vector<std::string>{"previous", "play", "next"}));
    // Enter was used up by the focused sub-button, and no key so far has reached the dialog as a
    // cancel.
    EXPECT_EQ(m_cancels, 0);
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(m_cancels, 1);
    EXPECT_EQ(Focus(), Button());
}

TEST_F(PlayButtonTest, WhileDisabledNeitherClicksNorSpaceOrEnterCallTheOwner) {
    Open();
    m_ui.Focus(m_dialog, kPlayButtonFirst);
    // Gives sub-button 1 the focus while the control is still enabled, so Space and Enter below
    // have something they could press.
    m_ui.Press(VK_TAB);
    m_ui.OnUi([&] { EnableWindow(Button(), false); });
    // The window system gives a disabled window no input: it comes as messages of their own.
    m_ui.OnUi([&] {
        for (int k = 1; k <= 3; ++k) {
            const LPARAM at = MAKELPARAM(Middle(k).x, Middle(k).y);
            SendMessage(Button(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessage(Button(), WM_LBUTTONUP, 0, at);
            SendMessage(Button(), WM_KEYDOWN, VK_SPACE, 0);
            SendMessage(Button(), WM_KEYDOWN, VK_RETURN, 0);
        }
        // Gives up any capture the presses above may have left on the UI thread.
        ReleaseCapture();
    });
    EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(PlayButtonTest, WhilePlayingEverySubButtonShowsTheRowsOfThePlayingState) {
    Open();
    // The same number that SelectImage returns for the normal strip, loaded here on its own to
    // supply the expected pixels.
    const HBITMAP strip = LoadPngResource(301, CLR_NONE, false);
    ASSERT_TRUE(strip);
    // A point inside each sub-button's face away from its symbol and rounded corners.
    const auto face = [](int k) { return kStarts[k - 1] + 4; };
    const auto rowPixel = [&](int row, int k) {
        return strip->PixelData()[std::size_t(row * kRowHeight + 4) * strip->width + face(k)];
    };
    const struct {
        bool playing;
        int pressed;  // the sub-button held down, 0 for none
    } kCases[] = {{false, 0}, {true, 0}, {false, 2}, {true, 2}, {true, 1}, {true, 3}};
    for (const auto& test : kCases) {
        m_ui.OnUi([&] { m_button->SetPlaying(test.playing); });
        if (test.pressed) {
            Mouse(WM_LBUTTONDOWN, Middle(test.pressed));
        }
        const HBITMAP rendering = Render();
        for (int k = 1; k <= 3; ++k) {
            // The strip's rows are normal, playing, pressed and pressed while playing, numbered
            // from 0. With 2 held during playing, sub-button 2 takes row 2 + 1 = 3 while 1 and 3
            // take row 1.
            const int row = (k == test.pressed ? 2 : 0) + (test.playing ? 1 : 0);
            EXPECT_EQ(rendering->PixelData()[std::size_t(4) * rendering->width + kOrigin + face(k)], rowPixel(row, k))
                << "playing " << test.playing << ", pressed " << test.pressed << ", sub-button " << k;
        }
        DeleteObject(rendering);
        if (test.pressed) {
            // Releasing below the row, at y = 31, ends the press without a call, which is why the
            // recorder is still empty at the end.
            Mouse(WM_LBUTTONUP, {0, kRowHeight + 5});
        }
    }
    DeleteObject(strip);
    EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(PlayButtonTest, TheFourRowsAsTheyPaint) {
    const HWND button = Open();
    EXPECT_TRUE(m_ui.MatchesReference(button, TALVIK_UI_KIT_REFERENCES "/play-button-normal.png"));
    Mouse(WM_LBUTTONDOWN, Middle(2));
    EXPECT_TRUE(m_ui.MatchesReference(button, TALVIK_UI_KIT_REFERENCES "/play-button-pressed.png"));
    // Switches the state while sub-button 2 is still held, so the picture must change without the
    // press ending.
    m_ui.OnUi([&] { m_button->SetPlaying(true); });
    EXPECT_TRUE(m_ui.MatchesReference(button, TALVIK_UI_KIT_REFERENCES "/play-button-pressed-playing.png"));
    Mouse(WM_LBUTTONUP, {0, kRowHeight + 5});
    EXPECT_TRUE(m_ui.MatchesReference(button, TALVIK_UI_KIT_REFERENCES "/play-button-playing.png"));
}

TEST_F(PlayButtonTest, TheWindowTextNamesTheFocusedSubButtonInTheOwnersLanguage) {
    Open();
    auto texts = std::make_shared<Texts>();
    // Covers the three ways a text can come: given for play and previous, empty for pause, and no
    // entry at all for next. The last two both fall back to English.
    texts->texts = {{"rol_play", L"Abspielen"}, {"rol_pause", L""}, {"rol_prev", L"Zurück"}};
    m_ui.OnUi([&] { m_button->LoadTexts(texts); });
    m_ui.Focus(m_dialog, kPlayButtonFirst);
    m_ui.Press(VK_TAB);
    EXPECT_EQ(m_ui.Text(Button()), L"Zurück");
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(m_ui.Text(Button()), L"Abspielen");
    // Sub-button 2 keeps the focus here, so the window text has to follow the new state without a
    // key press.
    m_ui.OnUi([&] { m_button->SetPlaying(true); });
    EXPECT_EQ(m_ui.Text(Button()), L"Pause") << "an empty text takes the English one";
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(m_ui.Text(Button()), L"Next message");
}

}  // namespace
