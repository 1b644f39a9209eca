/*
 * Checks the link control inside a parent window: the tests give it markup, send it mouse, key and
 * settings messages, and compare what the parent hears. The host's handler files activations,
 * closes, keys and passed-on mouse messages in one Heard record. Activations and closes are
 * posted, so the message queue has to run before they show up there. Clicks on words are aimed at
 * rectangles from the control's own layout, so they do not depend on font widths.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/ReferenceImage.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;

// What the host heard from the control: the targets of activations (read when they arrived, and the buffers
// they came in), closes, NM_KEYDOWN keys and the mouse messages passed on.
struct Heard {
    std::vector<std::wstring> targets;
    // These pointers are read again after delivery, which shows whether a later activation
    // overwrote an earlier one's text.
    std::vector<const wchar_t*> buffers;
    int closes = 0;
    std::vector<UINT> keys;
    std::vector<std::pair<UINT, POINT>> mouse;
};

class LinkStaticTest : public testing::Test {
protected:
    LinkStaticTest() {
        RegisterSystemClasses();
        // A recorded message is answered with 0; std::nullopt leaves the others to the host.
        m_host.handle = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == UM_LINK_ACTIVATED) {
                m_heard.targets.emplace_back(reinterpret_cast<const wchar_t*>(wParam));
                m_heard.buffers.push_back(reinterpret_cast<const wchar_t*>(wParam));
            } else if (message == UM_LINK_CLOSE) {
                ++m_heard.closes;
            } else if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == NM_KEYDOWN) {
                m_heard.keys.push_back(reinterpret_cast<const NMKEY*>(lParam)->nVKey);
            } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MOUSEMOVE) {
                // The macros sign-extend each half, so a point left of or above the parent's
                // client area stays negative.
                m_heard.mouse.push_back({message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}});
            } else {
                return std::nullopt;
            }
            return 0;
        };
    }

    // The extra style goes in before the text, so the control already has it when the markup
    // arrives. The queue is drained so that nothing left from creation mixes with what the test
    // does next.
    HWND MakeLink(const std::wstring& markup, RECT rect = {10, 10, 210, 60}, DWORD style = 0) {
        m_link.Create(m_host.Window(), rect, 5);
        if (style) {
            SetWindowLongPtr(m_link.GetHwnd(), GWL_STYLE, GetWindowLongPtr(m_link.GetHwnd(), GWL_STYLE) | style);
        }
        m_link.SetText(markup);
        test::RunQueueUntilIdle();
        return m_link.GetHwnd();
    }

    // The middle of the n-th item.
    POINT ItemPoint(std::size_t n) {
        // Words and the spaces between them are separate items: in "see %link%x%" item 0 is "see",
        // 1 the space and 2 the link. An index past the end throws from at().
        const RECT& rect = m_link.GetLinkText().items.at(n).rect;
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    test::ControlHost m_host;
    CLinkStatic m_link;
    Heard m_heard;
};

TEST_F(LinkStaticTest, ClickingALinkPostsItsTargetAndOpensNothing) {
    const ScopedProcessRecorder recorder;
    MakeLink(L"see %our page%https://example.org/%");
    // The items are see, space, our, space, page, so 4 is the link's second word, and clicking it
    // activates the link as a whole.
    m_host.Click(m_link.GetHwnd(), ItemPoint(4));
    ASSERT_EQ(m_heard.targets, std::vector<std::wstring>{L"https://example.org/"});
    EXPECT_TRUE(recorder.Started().empty()) << "the control only tells";
    EXPECT_EQ(GetFocus(), m_link.GetHwnd());
    m_host.Click(m_link.GetHwnd(), ItemPoint(0));
    EXPECT_EQ(m_heard.targets.size(), 1u) << "plain words are no links";
    ASSERT_FALSE(m_heard.mouse.empty());
    EXPECT_EQ(m_heard.mouse.back().first, UINT{WM_LBUTTONDOWN}) << "a press outside the links goes on";
    // The control's left edge is at 10 in the parent, hence the 10 added to the client x.
    EXPECT_EQ(m_heard.mouse.back().second.x, ItemPoint(0).x + 10) << "in the parent's coordinates";
}

TEST_F(LinkStaticTest, LongTargetsAreCutAndQuickActivationsKeepTheirOwnBuffers) {
    // The first target has 300 characters, of which 255 arrive. "one" is item 0, the space item 1
    // and "two" item 2.
    MakeLink(L"%one%" + std::wstring(300, L'x') + L"% %two%second%", {10, 10, 310, 60});
    m_link.SetHorizontalAlign(kit::kAlignLeft);
    // Both activations land before the host reads either.
    SendMessage(m_link.GetHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(ItemPoint(0).x, ItemPoint(0).y));
    // SendMessage returns once the control has handled the press, while the posted activation
    // waits in the queue. Running the queue between the presses would let the host read the first
    // target too early for this test.
    SendMessage(m_link.GetHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(ItemPoint(2).x, ItemPoint(2).y));
    test::RunQueueUntilIdle();
    ASSERT_EQ(m_heard.targets.size(), 2u);
    EXPECT_EQ(m_heard.targets[0], std::wstring(255, L'x'));
    EXPECT_EQ(m_heard.targets[1], L"second");
    // Read after both deliveries: a single shared buffer would hold "second" here.
    EXPECT_EQ(std::wstring(m_heard.buffers[0]), std::wstring(255, L'x')) << "the first buffer is still the first's";
}

TEST_F(LinkStaticTest, WindowTextIsThePlainTextAndTheMarkupIsKept) {
    MakeLink(L"50%% off\nat %our shop%dest%");
    EXPECT_EQ(GetWindowText(m_link.GetHwnd()), L"50% off at our shop");
    const HWND hwnd = m_link.GetHwnd();
    // The markup is counted as written: 5 for "50%% ", 3 for "off", 1 for the line break, 3 for
    // "at " and 15 for the link.
    EXPECT_EQ(SendMessage(hwnd, LSM_GETTEXTLENGTH, 0, 0), 27);
    wchar_t buffer[6] = {L'?', L'?', L'?', L'?', L'?', L'?'};
    // wParam is the buffer size with the terminator: 0 leaves the question marks alone, and 6
    // gives five characters and the terminator. A null buffer also yields 0.
    EXPECT_EQ(SendMessage(hwnd, LSM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0) << "no room, nothing copied";
    EXPECT_EQ(buffer[0], L'?');
    EXPECT_EQ(SendMessage(hwnd, LSM_GETTEXT, 6, 0), 0);
    EXPECT_EQ(SendMessage(hwnd, LSM_GETTEXT, 6, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::wstring(buffer), L"50%% ");
}

TEST_F(LinkStaticTest, SettingsRoundTripThroughTheirMessages) {
    const HWND hwnd = MakeLink(L"a");
    struct Case {
        UINT set;
        UINT get;
        LPARAM value;
    };
    const Case cases[] = {
        {LSM_SETVALIGN, LSM_GETVALIGN, 2},
        {LSM_SETHALIGN, LSM_GETHALIGN, 3},
        {LSM_SETTRANSPARENT, LSM_GETTRANSPARENT, 1},
        {LSM_SETNOTFOCUSABLE, LSM_GETNOTFOCUSABLE, 1},
        {LSM_SETLINKCOLOR, LSM_GETLINKCOLOR, 0x00AA00},
    };
    // Each value travels in lParam and comes back as the getter's result. The horizontal alignment
    // is left at 3, which the rejected 4 below must not disturb.
    for (const auto& c : cases) {
        SendMessage(hwnd, c.set, 0, c.value);
        EXPECT_EQ(SendMessage(hwnd, c.get, 0, 0), c.value) << c.set;
    }
    EXPECT_EQ(SendMessage(hwnd, LSM_SETHALIGN, 0, 4), 0) << "no such alignment";
    EXPECT_EQ(SendMessage(hwnd, LSM_GETHALIGN, 0, 0), 3);
    // The parent is the target until another window is set, here the control itself.
    EXPECT_EQ(SendMessage(hwnd, LSM_GETNOTIFYTARGET, 0, 0), reinterpret_cast<LRESULT>(m_host.Window()));
    SendMessage(hwnd, LSM_SETNOTIFYTARGET, 0, reinterpret_cast<LPARAM>(hwnd));
    EXPECT_EQ(SendMessage(hwnd, LSM_GETNOTIFYTARGET, 0, 0), reinterpret_cast<LRESULT>(hwnd));
    const LRESULT line = SendMessage(hwnd, LSM_GETLINEHEIGHT, 0, 0);
    EXPECT_GT(line, 8);
    SendMessage(hwnd, LSM_SETMARGINS, 500, 4);
    // The margin of 4 counts once above and once below the single line, hence the 8.
    EXPECT_EQ(SendMessage(hwnd, LSM_CALCHEIGHT, 200, 100), line + 8) << "margins clamped to 100 and kept at 4";
}

TEST_F(LinkStaticTest, AControlWithoutLinksTakesNoFocus) {
    const HWND hwnd = MakeLink(L"just words", {10, 10, 210, 60});
    // Even with the tab stop style put on by hand, the dialog code stays 0 until the text has a
    // link.
    SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) | WS_TABSTOP);
    m_link.SetText(L"no links here");
    EXPECT_EQ(SendMessage(hwnd, WM_GETDLGCODE, 0, 0), 0);
    m_link.SetText(L"a %link%x%");
    EXPECT_EQ(SendMessage(hwnd, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    // The key being asked about is passed in lParam. The control declines Escape, so the dialog
    // can still turn it into a cancel.
    MSG escape;
    escape.hwnd = hwnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_EQ(SendMessage(hwnd, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)), 0);
}

TEST_F(LinkStaticTest, TabStopFollowsTheLinks) {
    CLinkStatic::RegisterClass();
    // Created by class name, so the texts given to CreateWindowEx and SetWindowText must be taken
    // as markup too. The requested tab stop is dropped while there is no link and comes back with
    // the first one.
    const HWND hwnd = CreateWindowEx(0, CLinkStatic::kClassName, L"plain", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                     200, 40, m_host.Window(), 9, nullptr);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_TABSTOP, 0) << "no links: no tab stop";
    SetWindowText(hwnd, L"%a%b%");
    EXPECT_NE(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_TABSTOP, 0);
    DestroyWindow(hwnd);
}

TEST_F(LinkStaticTest, TabWalksTheLinksThenLeavesAndShiftTabComesBackToTheLast) {
    // The order of creation sets the tab order: Before, the link control, After.
    const HWND before = m_host.Create(L"BUTTON", WS_TABSTOP, {0, 100, 50, 120}, 1, L"Before");
    MakeLink(L"%one%1% and %two%2% and %three%3%", {10, 10, 310, 60});
    const HWND after = m_host.Create(L"BUTTON", WS_TABSTOP, {0, 130, 50, 150}, 2, L"After");
    SetWindowLongPtr(m_link.GetHwnd(), GWL_STYLE, GetWindowLongPtr(m_link.GetHwnd(), GWL_STYLE) | WS_TABSTOP);
    SetFocus(m_link.GetHwnd());
    EXPECT_EQ(m_link.GetFocusedLink(), 0);
    // Tab and the arrows move the same index: Tab takes it from 0 to 1, Right to 2, and the next
    // Tab leaves the control.
    m_host.Press(VK_TAB);
    EXPECT_EQ(m_link.GetFocusedLink(), 1);
    m_host.Press(VK_RIGHT);
    EXPECT_EQ(m_link.GetFocusedLink(), 2);
    m_host.Press(VK_TAB);
    EXPECT_EQ(GetFocus(), after) << "past the last link, on to the next tab stop";
    SetFocus(m_link.GetHwnd());  // as Shift+Tab from the next tab stop brings it
    EXPECT_EQ(m_link.GetFocusedLink(), 2) << "coming back, the last link";
    m_host.Press(VK_TAB, VK_SHIFT);
    EXPECT_EQ(m_link.GetFocusedLink(), 1);
    m_host.Press(VK_RETURN);
    EXPECT_EQ(m_heard.targets, std::vector<std::wstring>{L"2"});
    // From index 1 the first Up goes to 0 and the second leaves backwards.
    m_host.Press(VK_UP);
    m_host.Press(VK_UP);
    EXPECT_EQ(GetFocus(), before) << "before the first link, back to the previous tab stop";
    // Shift is listed because its own key-down reaches the control before Tab's. The keys that
    // moved the focus out are reported as well.
    EXPECT_EQ(m_heard.keys, (std::vector<UINT>{VK_TAB, VK_RIGHT, VK_TAB, VK_SHIFT, VK_TAB, VK_RETURN, VK_UP, VK_UP}));
}

TEST_F(LinkStaticTest, TheCloseBoxPostsWhenReleasedOverIt) {
    MakeLink(L"banner text", {10, 10, 210, 40});
    m_link.ShowCloseButton(true);
    RECT client{};
    GetClientRect(m_link.GetHwnd(), &client);
    // 8 pixels in from the right edge is the middle of the 16 that the text keeps clear.
    const POINT box{client.right - 8, client.bottom / 2};
    // Runs the queue after each message, since a posted close would otherwise not be counted yet.
    const auto send = [this](UINT message, POINT point) {
        SendMessage(m_link.GetHwnd(), message, 0, MAKELPARAM(point.x, point.y));
        test::RunQueueUntilIdle();
    };
    send(WM_LBUTTONDOWN, box);
    // A press begun in the box can be abandoned by moving out before the release.
    send(WM_LBUTTONUP, {box.x - 40, box.y});
    EXPECT_EQ(m_heard.closes, 0) << "released outside the box";
    send(WM_LBUTTONDOWN, box);
    send(WM_LBUTTONUP, box);
    EXPECT_EQ(m_heard.closes, 1);
    EXPECT_LT(m_link.GetLinkText().items.back().rect.right, client.right - 16) << "the text leaves room for it";
}

TEST_F(LinkStaticTest, TheHandShowsOverLinks) {
    MakeLink(L"see %link%x%");
    POINT over = ItemPoint(2);
    m_host.Mouse(WM_MOUSEMOVE, m_link.GetHwnd(), over);
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_HAND));
    m_host.Mouse(WM_MOUSEMOVE, m_link.GetHwnd(), ItemPoint(0));
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW));
}

TEST_F(LinkStaticTest, AStaticBecomesALinkControlInPlace) {
    // The label's styles carry over: SS_CENTER centres the text horizontally, SS_CENTERIMAGE
    // vertically, and the caption is parsed as markup.
    const HWND label = m_host.Create(L"STATIC", SS_CENTER | SS_CENTERIMAGE, {10, 70, 210, 100}, 8, L"go %there%t%");
    ASSERT_TRUE(MakeLinkStatic(label));
    EXPECT_EQ(GetWindowText(label), L"go there");
    EXPECT_EQ(SendMessage(label, LSM_GETHALIGN, 0, 0), kit::kAlignCentre);
    EXPECT_EQ(SendMessage(label, LSM_GETVALIGN, 0, 0), kit::kAlignMiddle);
    EXPECT_EQ(SendMessage(label, LSM_GETNOTFOCUSABLE, 0, 0), 1);
    EXPECT_FALSE(MakeLinkStatic(label)) << "taken already";
    DestroyWindow(label);
}

TEST_F(LinkStaticTest, JustifiedTwoLinesWithTheirFocusRectangle) {
    MakeLink(L"Read the %terms of service%t% before you sign in with your account", {10, 10, 230, 50});
    m_link.SetHorizontalAlign(kit::kAlignJustify);
    // Without the focus the picture would lack the rectangle round the link.
    SetFocus(m_link.GetHwnd());
    // The unique_ptr takes over the raw pointer that RenderWindow returns.
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(m_link.GetHwnd()));
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_UI_KIT_REFERENCES "/link-justified.png"));
}

}  // namespace
