/*
 * Runs the presenter on a virtual display and plays the user with a second X client, so that input
 * and output pass through the server. A test shows a dialog or a window that paints itself, waits
 * until the screenshot equals the headless rendering, and then sends pointer and key events or a
 * drag. What arrives is recorded by the dialog procedure, the canvas or the drop target. Events
 * come in asynchronously, so a step that depends on an earlier one first runs the queue until that
 * has taken effect. The pixel tests run both with and without shared memory.
 */
#include "platform/ui/X11Presenter.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XdndSource.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

constexpr DWORD kX11PresenterChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;
constexpr WORD kEdit = 20;
constexpr WORD kButton = 21;

// Global because the dialog procedure is a plain function with no object to write to. SetUp
// empties it, so that a test sees only its own commands.
std::vector<std::pair<int, int>> g_commands;  // the buttons' commands: (identifier, code)

// An edit reports changes of its focus and text as WM_COMMAND too, so its messages are left out.
// IDCANCEL is recorded like a button and does not close the dialog, which lives until TearDown.
// The true answer to WM_INITDIALOG lets the dialog manager set the first focus.
INT_PTR RecordCommands(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) != kEdit) {
        g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return 1;
    }
    return message == WM_INITDIALOG;
}

DialogTemplate Form() {
    DialogTemplate dialog;
    dialog.style = kDialogStyle;
    dialog.rect = {20, 30, 170, 100};
    dialog.caption = L"Presented";
    dialog.font = DialogFontTemplate{8, 400, false, L"MS Shell Dlg"};
    dialog.items = {
        {WC_EDIT, kEdit, L"", kX11PresenterChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, {7, 7, 143, 21}},
        {WC_BUTTON, kButton, L"Press", kX11PresenterChild | BS_PUSHBUTTON | WS_TABSTOP, 0, {7, 30, 70, 44}},
        {WC_BUTTON, 22, L"Tick", kX11PresenterChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, {80, 30, 143, 44}},
    };
    return dialog;
}

RECT ScreenRect(HWND hwnd) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    return rect;
}

// The window's pixels as the headless window system renders them, 0x00RRGGBB.
std::vector<std::uint32_t> HeadlessPixels(HWND hwnd) {
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(hwnd));
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t pixel : rendering->pixels) {
        // The top byte is dropped because the result is compared with screenshot pixels as a whole
        // number, and a difference there would fail the match.
        pixels.push_back(pixel & 0xFFFFFF);
    }
    return pixels;
}

// A display, the presenter on it and a second client that looks and acts as the user. Real time: the X server
// answers on its own.
class X11Presenting : public ::testing::Test {
protected:
    explicit X11Presenting(std::vector<std::string> serverOptions = {}) : m_display(640, 480, 24, serverOptions) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_user = std::make_unique<test::XTestClient>();
        // A letter the US keymap lacks, as another layout has it.
        m_eacute = m_user->AddSymbol(XK_eacute);
        // Started after the symbol is added, so the key map it first meets already has the letter.
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        ASSERT_TRUE(m_user->IsOpen());
        g_commands.clear();
    }

    void TearDown() override {
        if (m_dialog) {
            DestroyWindow(m_dialog);
        }
        m_presenter.reset();
        m_user.reset();
    }

    HWND ShowForm() {
        m_dialog = CreateDialogIndirectParam(Form(), nullptr, RecordCommands, 0);
        return m_dialog;
    }

    // Runs the queue (through the dialog manager) until `done` holds.
    bool PumpUntil(const std::function<bool()>& done) {
        return test::Eventually([&] {
            test::RunQueueUntilIdle(m_dialog);
            return done();
        });
    }

    std::vector<std::uint32_t> OnScreen(const RECT& rect) {
        return m_user->Screenshot(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }

    // Waits until the display shows the window as it renders headless.
    bool ShowsAsRendered(HWND hwnd) {
        // Rendered once, before the wait, so the window must not change its look meanwhile; its
        // place is read anew in each round. The tests also use this as a gate: a click makes sense
        // only once the window is on the display.
        const std::vector<std::uint32_t> expected = HeadlessPixels(hwnd);
        return PumpUntil([&] { return OnScreen(ScreenRect(hwnd)) == expected; });
    }

    // Only sends the events; the caller has to run the queue before it can see an effect.
    void Click(HWND hwnd) {
        const RECT rect = ScreenRect(hwnd);
        m_user->Move((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        m_user->Button(1, true);
        m_user->Button(1, false);
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_user;
    std::unique_ptr<X11Presenter> m_presenter;
    HWND m_dialog = nullptr;
    unsigned m_eacute = 0;
};

// The pixels go through shared memory, or over the connection where the server cannot share it (another host).
class X11PresentingPixels : public X11Presenting, public ::testing::WithParamInterface<bool> {
protected:
    // The extension is switched off by a server option, so the choice has to be made in the
    // constructor, where the display is set up.
    X11PresentingPixels()
        : X11Presenting(GetParam() ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"}) {}
};

TEST_P(X11PresentingPixels, AShownDialogLooksAsItsHeadlessRendering) {
    const HWND dialog = ShowForm();
    ASSERT_NE(dialog, nullptr);
    // Ticked after creation, so the comparison also covers a control whose look has changed since.
    CheckDlgButton(dialog, 22, BST_CHECKED);
    EXPECT_TRUE(ShowsAsRendered(dialog));
}

TEST_F(X11Presenting, AClickOnTheDisplayPressesAButton) {
    const HWND dialog = ShowForm();
    ASSERT_TRUE(ShowsAsRendered(dialog));
    Click(GetDlgItem(dialog, kButton));
    EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }));
    EXPECT_EQ(g_commands, (std::vector<std::pair<int, int>>{{kButton, BN_CLICKED}}));
}

TEST_F(X11Presenting, TypedTextWithALetterTheKeyboardLacksReachesTheEdit) {
    const HWND dialog = ShowForm();
    const HWND edit = GetDlgItem(dialog, kEdit);
    ASSERT_TRUE(ShowsAsRendered(dialog));
    Click(edit);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    // Shift is held for the first letter only, which gives C, a, the added letter by its keycode,
    // and 1.
    m_user->Key(XK_Shift_L, true);
    m_user->Tap(XK_c);
    m_user->Key(XK_Shift_L, false);
    m_user->Tap(XK_a);
    m_user->TapKeycode(m_eacute);
    m_user->Tap(XK_1);
    EXPECT_TRUE(PumpUntil([&] { return GetWindowText(edit) == L"Ca\u00E91"; })) << WideToUtf8(GetWindowText(edit));
}

// A dialog hears the close as its Cancel.
TEST_F(X11Presenting, TheTitleShowsAndTheWindowManagersCloseBecomesWmClose) {
    const HWND dialog = ShowForm();
    SetWindowText(dialog, L"Funk \u00FCber Land");
    ASSERT_TRUE(ShowsAsRendered(dialog));
    // The window is looked up by its title in UTF-8, where U+00FC is C3 BC, so finding it shows
    // that the new title arrived. The literal is split because b and e are hex digits and would
    // otherwise be read as part of the escape before them.
    ASSERT_TRUE(
        m_user->CloseWindowTitled("Funk \xC3\xBC"
                                  "ber Land"));
    EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }));
    EXPECT_EQ(g_commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
}

// A window that paints itself in one colour and follows the mouse: a press captures it, a release lets go.
class Canvas {
public:
    Canvas() {
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = L"TalvikPresenterCanvas";
            return RegisterClass(&windowClass);
        }();
        (void)registered;
        m_hwnd = CreateWindowEx(0, L"TalvikPresenterCanvas", L"Canvas", WS_POPUP | WS_VISIBLE, 300, 200, 60, 40,
                                nullptr, 0, this);
    }
    // The window goes while the members still exist, so messages sent during its destruction find
    // a whole Canvas.
    ~Canvas() { DestroyWindow(m_hwnd); }

    HWND Get() const { return m_hwnd; }
    std::vector<POINT> moves;  // client coordinates of the moves while captured
    bool released = false;
    std::vector<std::pair<UINT, int>> turns;  // the wheel's messages and turns
    int leaves = 0;                           // the mouse's leaves, tracked from its first move in
    bool tracking = false;

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtr(hwnd, GWLP_USERDATA,
                             reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        }
        // Null until WM_NCCREATE has stored the pointer that the constructor passed in
        // lpCreateParams. The cases that use it are mouse messages, which come once the window
        // exists.
        auto* self = reinterpret_cast<Canvas*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                RECT client;
                GetClientRect(hwnd, &client);
                const HBRUSH brush = CreateSolidBrush(RGB(200, 30, 40));
                FillRect(paint.hdc, &client, brush);
                DeleteObject(brush);
                EndPaint(hwnd, &paint);
                return 0;
            }
            case WM_LBUTTONDOWN:
                SetCapture(hwnd);
                return 0;
            case WM_MOUSEMOVE:
                // Moves before the press are not recorded, so the approach to the window does not
                // mix with the drag.
                if (GetCapture() == hwnd) {
                    self->moves.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                }
                // A tracking request is good for one WM_MOUSELEAVE, so the flag is cleared there
                // and the next move asks again. It takes the call's result, so a refused request
                // is repeated at the next move.
                if (!self->tracking) {
                    TRACKMOUSEEVENT track;
                    track.dwFlags = TME_LEAVE;
                    track.hwndTrack = hwnd;
                    self->tracking = TrackMouseEvent(&track);
                }
                return 0;
            case WM_MOUSELEAVE:
                ++self->leaves;
                self->tracking = false;
                return 0;
            case WM_MOUSEWHEEL:
            case WM_MOUSEHWHEEL:
                // HIWORD is unsigned: a turn of -120 comes as 0xFF88, or 65416, and the cast makes
                // it -120 again.
                self->turns.emplace_back(message, static_cast<std::int16_t>(HIWORD(wParam)));
                return 0;
            case WM_LBUTTONUP:
                // Read before ReleaseCapture, after which the answer would be false.
                self->released = GetCapture() == hwnd;
                ReleaseCapture();
                return 0;
            default:
                return DefWindowProc(hwnd, message, wParam, lParam);
        }
    }

    HWND m_hwnd = nullptr;
};

// RGB(200, 30, 40) as a screenshot pixel holds it, with red in the high byte; RGB itself puts red
// in the lowest.
constexpr std::uint32_t kCanvasColour = 0xC81E28;

TEST_F(X11Presenting, ADragKeepsTheCaptureOutsideTheWindow) {
    Canvas canvas;
    ASSERT_TRUE(ShowsAsRendered(canvas.Get()));
    m_user->Move(320, 220);
    m_user->Button(1, true);
    // Moves outside the window reach it only through the capture, so the drag waits for that. Then
    // (200, 100) should arrive as the client point (-100, -100) and (500, 400) as (200, 200).
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == canvas.Get(); }));
    m_user->Move(200, 100);
    m_user->Move(500, 400);
    m_user->Button(1, false);
    ASSERT_TRUE(PumpUntil([&] { return canvas.released; }));
    ASSERT_FALSE(canvas.moves.empty());
    EXPECT_EQ(canvas.moves.back().x, 500 - 300);
    EXPECT_EQ(canvas.moves.back().y, 400 - 200);
    EXPECT_TRUE(std::any_of(canvas.moves.begin(), canvas.moves.end(), [](POINT p) { return p.x < 0 && p.y < 0; }));
}

TEST_F(X11Presenting, TheWheelsButtonsTurnTheWheelForTheFocusedWindow) {
    Canvas canvas;
    ASSERT_TRUE(ShowsAsRendered(canvas.Get()));
    m_user->Move(320, 220);
    m_user->Button(1, true);
    m_user->Button(1, false);
    // The click gives the canvas the focus. Waiting for the release as well means that the capture
    // is over before the wheel turns.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == canvas.Get() && canvas.released; }));
    // X reports a wheel notch as a press and a release of a button: 4 and 5 for up and down, 6 and
    // 7 for left and right. The eight events must make four turns, so one of each pair has to be
    // passed over.
    for (unsigned button : {4u, 5u, 6u, 7u}) {
        m_user->Button(button, true);
        m_user->Button(button, false);
    }
    EXPECT_TRUE(PumpUntil([&] { return canvas.turns.size() == 4; }));
    EXPECT_EQ(canvas.turns, (std::vector<std::pair<UINT, int>>{{WM_MOUSEWHEEL, WHEEL_DELTA},
                                                               {WM_MOUSEWHEEL, -WHEEL_DELTA},
                                                               {WM_MOUSEHWHEEL, -WHEEL_DELTA},
                                                               {WM_MOUSEHWHEEL, WHEEL_DELTA}}));
}

TEST_F(X11Presenting, AWheelNotchDownOverAListScrollsIt) {
    test::ListViewHost list(LVS_OWNERDRAWFIXED, 50);
    ASSERT_TRUE(ShowsAsRendered(list.Host().Window()));
    const RECT rect = ScreenRect(list.List());
    // The wheel goes to the focused window, so the list first gets the focus by a click. One notch
    // down should then bring row 3 to the top.
    Click(list.List());
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == list.List(); }));
    m_user->Move(rect.left + 5, rect.top + 5);
    m_user->Button(5, true);
    m_user->Button(5, false);
    EXPECT_TRUE(PumpUntil([&] { return list.Send(LVM_GETTOPINDEX) == 3; })) << list.Send(LVM_GETTOPINDEX);
}

TEST_F(X11Presenting, TheMouseLeavingForNoWindowIsHeardByTheWindowTrackingIt) {
    Canvas canvas;
    ASSERT_TRUE(ShowsAsRendered(canvas.Get()));
    m_user->Move(320, 220);
    // A window that is not tracking hears no leave, so the pointer waits inside until the request
    // is made. The canvas ends at x 360, which puts the next point, at x 600, well outside it.
    ASSERT_TRUE(PumpUntil([&] { return canvas.tracking; }));
    m_user->Move(600, 20);
    EXPECT_TRUE(PumpUntil([&] { return canvas.leaves == 1; }));
    EXPECT_EQ(GetCursorPos(), (POINT{600, 20}));
}

TEST_P(X11PresentingPixels, AResizedWindowIsPaintedAgainAtItsNewSize) {
    Canvas canvas;
    ASSERT_TRUE(ShowsAsRendered(canvas.Get()));
    MoveWindow(canvas.Get(), 300, 200, 120, 90, true);
    // A fixed colour over the full 120 by 90, so an area still showing the old size of 60 by 40
    // would not match.
    const std::vector<std::uint32_t> filled(120 * 90, kCanvasColour);
    EXPECT_TRUE(PumpUntil([&] { return OnScreen({300, 200, 420, 290}) == filled; }));
}

// Each painting's pass but the first finds the server not yet known to have read the last put: the display still
// ends with the last painting, unpumped.
TEST_P(X11PresentingPixels, PaintingsInQuickSuccessionEndWithTheLastOnTheDisplay) {
    Canvas canvas;
    ASSERT_TRUE(ShowsAsRendered(canvas.Get()));
    constexpr int kPaintings = 50;
    for (int shade = 0; shade < kPaintings; ++shade) {
        const HDC dc = GetDC(canvas.Get());
        const RECT all{0, 0, 60, 40};
        const HBRUSH brush = CreateSolidBrush(RGB(shade, 100, 50));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(canvas.Get(), dc);
    }
    // Shade 49 gives 0x316432. Red differs in each painting, so an older one left on the display
    // would not match. The wait below does not run the queue.
    const std::vector<std::uint32_t> last(60 * 40, (kPaintings - 1) << 16 | 100 << 8 | 50);
    EXPECT_TRUE(test::Eventually([&] { return OnScreen(ScreenRect(canvas.Get())) == last; }));
}

// A drop target that records what reaches it and answers with the effect it is given.
class RecordingDropTarget final : public IDropTarget {
public:
    explicit RecordingDropTarget(DWORD answer) : m_answer(answer) {}

    // The data is read here, and Drop ignores its own. `*effect` comes in with what the source
    // allows and goes out with the answer, so it is saved before it is overwritten. An unset
    // optional means that the data could not be had in that form, which differs from an empty
    // list.
    HRESULT DragEnter(const IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        calls.push_back("enter");
        points.push_back(point);
        allowed = *effect;
        files.reset();
        text.reset();
        if (std::vector<std::wstring> paths; data && data->GetFiles(paths)) {
            files = paths;
        }
        if (std::wstring held; data && data->GetUnicodeText(held)) {
            text = held;
        }
        *effect = m_answer;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL point, DWORD* effect) override {
        calls.push_back("over");
        points.push_back(point);
        *effect = m_answer;
        return S_OK;
    }
    HRESULT DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(const IDataObject*, DWORD, POINTL point, DWORD* effect) override {
        calls.push_back("drop");
        points.push_back(point);
        *effect = m_answer;
        return S_OK;
    }

    std::vector<std::string> calls;
    std::vector<POINTL> points;
    DWORD allowed = DROPEFFECT_NONE;
    std::optional<std::vector<std::wstring>> files;
    std::optional<std::wstring> text;

private:
    const DWORD m_answer;
};

// Another program drags onto the form, whose edit alone has a drop target.
class X11Dragging : public X11Presenting {
protected:
    void SetUp() override {
        X11Presenting::SetUp();
        // GTEST_SKIP returns from the base's SetUp only, so this one has to stop by itself.
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(m_source.IsOpen());
        const HWND dialog = ShowForm();
        ASSERT_TRUE(ShowsAsRendered(dialog));
        m_edit = GetDlgItem(dialog, kEdit);
        m_button = GetDlgItem(dialog, kButton);
    }

    void TearDown() override {
        // Revoked while the edit still exists; the base destroys the dialog afterwards. A skipped
        // test has no edit.
        if (m_edit) {
            RevokeDragDrop(m_edit);
        }
        X11Presenting::TearDown();
    }

    std::shared_ptr<RecordingDropTarget> Target(DWORD answer) {
        auto target = std::make_shared<RecordingDropTarget>(answer);
        EXPECT_EQ(RegisterDragDrop(m_edit, target), S_OK);
        return target;
    }

    static POINT Centre(HWND hwnd) {
        const RECT rect = ScreenRect(hwnd);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // Runs the queue until the source's drag is over.
    test::XdndSource::Outcome Finish() {
        std::optional<test::XdndSource::Outcome> outcome;
        // Result has no value until the drag is over. The assignment keeps the outcome of the
        // round that ends the wait; after a timeout the caller gets an empty one.
        EXPECT_TRUE(PumpUntil([&] { return (outcome = m_source.Result()).has_value(); }));
        return outcome.value_or(test::XdndSource::Outcome{});
    }

    test::XdndSource m_source;
    HWND m_edit = nullptr;
    HWND m_button = nullptr;
};

// Four types make the source list them in XdndTypeList. Of the URIs, only the file URIs of this host name files.
TEST_F(X11Dragging, AFileListAndTextDroppedOnTheEditReachItsTargetAndTheSourceHearsTheEffect) {
    const auto target = Target(DROPEFFECT_LINK);
    // Five lines but two files: the comment, the https address and the file on another host are
    // passed over, while localhost counts as this host.
    const std::string uris = test::XdndSource::FileUri("/tmp/two words.png") + "\r\n# a comment\r\n" +
                             "file://localhost/srv/B\xC3\xBCro.JPG\r\nhttps://example.com/c.png\r\n" +
                             "file://elsewhere.example/d.png\r\n";
    const POINT at = Centre(m_edit);
    m_source.Drag({{"text/uri-list", uris},
                   {"UTF8_STRING",
                    "Gr\xC3\xBC\xC3\x9F"
                    "e\nzwei"},
                   {"text/html", "<b>no</b>"},
                   {"application/x-other", "none"}},
                  {{at.x - 5, at.y}, at});
    const test::XdndSource::Outcome outcome = Finish();
    EXPECT_EQ(outcome.version, 5);
    EXPECT_EQ(outcome.accepted, (std::vector<bool>{true, true}));
    EXPECT_EQ(outcome.actions, (std::vector<std::string>{"XdndActionLink", "XdndActionLink"}));
    EXPECT_EQ(outcome.dropAccepted, true);
    EXPECT_EQ(outcome.dropAction, "XdndActionLink");
    // One request for the URI list and one for the text: the other two types are not fetched, and
    // nothing is fetched again at the drop.
    EXPECT_EQ(outcome.requests, 2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "over", "drop"}));
    ASSERT_EQ(target->points.size(), 3u);
    EXPECT_EQ(target->points[0].x, at.x - 5);
    EXPECT_EQ(target->points[2].x, at.x);
    EXPECT_EQ(target->points[2].y, at.y);
    // The offer arrives as a copy, yet the target's answer of a link goes back to the source
    // unchanged.
    EXPECT_EQ(target->allowed, DROPEFFECT_COPY);
    EXPECT_EQ(target->files, (std::vector<std::wstring>{L"/tmp/two words.png", L"/srv/B\u00FCro.JPG"}));
    EXPECT_EQ(target->text, L"Gr\u00FC\u00DFe\r\nzwei");
}

// The button has no drop target: over it the drag is refused, and leaving the edit for it is the edit's DragLeave.
TEST_F(X11Dragging, TextDraggedFromTheEditOntoTheButtonIsRefusedThereAndLeavesTheEdit) {
    const auto target = Target(DROPEFFECT_COPY);
    // The offer is a move and the answer a copy, so the two cannot be mistaken for each other. The
    // drop falls on the button, so the edit's target hears a leave and no drop.
    m_source.Drag({{"text/plain;charset=utf-8", "plain"}}, {Centre(m_edit), Centre(m_button)}, true, "XdndActionMove");
    const test::XdndSource::Outcome outcome = Finish();
    EXPECT_EQ(outcome.accepted, (std::vector<bool>{true, false}));
    EXPECT_EQ(outcome.actions[0], "XdndActionCopy");
    EXPECT_EQ(outcome.dropAccepted, false);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(target->allowed, DROPEFFECT_MOVE);
    EXPECT_EQ(target->text, L"plain");
    EXPECT_FALSE(target->files);
}

TEST_F(X11Dragging, ADragThatLeavesTheWindowIsTheTargetsDragLeave) {
    const auto target = Target(DROPEFFECT_COPY);
    m_source.Drag({{"text/uri-list", "https://example.com/only.png\r\n"}}, {Centre(m_edit)}, false);
    const test::XdndSource::Outcome outcome = Finish();
    EXPECT_EQ(outcome.accepted, (std::vector<bool>{true}));
    EXPECT_FALSE(outcome.dropAccepted);
    // The source may be done before its leave has been handled here, so the wait goes on until the
    // target has heard it.
    EXPECT_TRUE(PumpUntil([&] { return target->calls.size() == 2; }));
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "leave"}));
    // A URI list that names no file counts as no files at all, not as an empty list.
    EXPECT_FALSE(target->files);
    EXPECT_FALSE(target->text);
}

// Each TEST_P of the suite runs twice: false starts the server without MIT-SHM, true leaves it on.
INSTANTIATE_TEST_SUITE_P(Paths, X11PresentingPixels, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SharedMemory" : "OverTheConnection"; });

}  // namespace
