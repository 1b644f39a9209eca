/*
 * Drives a CStatusBar in a main window on the harness's UI thread and checks its painting, clicks,
 * tooltips, height and the editing of the status message in place. Make builds the windows and
 * fills the panes, and has to run before a test touches m_bar. Windows are made, read and
 * destroyed inside m_ui.OnUi. Painting is read back as pixels of a rendered picture, clicks
 * through recording handlers, and committed messages from the client's journal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/CCustomization.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngResource.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/OwnedTooltip.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/shell/status/CStatusBar.h"

namespace {

using namespace plat;

// The code that the client reports as current. Each stored message is expected with it, as editing
// changes the text only.
constexpr int kStatus = 2;
constexpr int kOther = 100;
// Pane 0 starts with its 16-pixel icon at 3 and its 8-pixel mark at 22; its text at 33.
constexpr LONG kMarkLeft = 22;
constexpr LONG kTextLeft = 33;
constexpr LONG kWidth = 400;

struct Click {
    int pane;
    POINT point;
};

// A status bar along the bottom of a main window 400 pixels wide that also holds an edit box (id 100), which has
// the focus; the controller is the recording client, whose status message is "At lunch".
class StatusBarTest : public testing::Test {
protected:
    StatusBarTest() {
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_client.SetResult<&CClient::GetStatusCode>(kStatus);
        m_client.SetOut("GetStatusMessage", std::wstring(L"At lunch"));
        m_icons->SetBitmap(LoadPngResource(204, CLR_NONE, false));
    }
    ~StatusBarTest() override {
        // The bar goes before the window that holds it, and both on the UI thread, since a window
        // can be destroyed only by the thread that created it.
        m_ui.OnUi([&] {
            m_bar.reset();
            DestroyWindow(m_main);
        });
    }

    void Make(int minHeight = 0) {
        m_ui.OnUi([&] {
            m_main =
                CreateWindowEx(0, L"STATIC", L"Main", WS_POPUP | WS_VISIBLE, 10, 10, kWidth, 100, nullptr, 0, nullptr);
            const HWND other =
                CreateWindowEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, m_main, kOther, nullptr);
            // Gives the focus an owner before any editing, so the tests can check that it returns
            // there.
            SetFocus(other);
            const HWND bar = CreateWindowEx(0, STATUSCLASSNAME, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                            m_main, 0xE801, nullptr);
            m_bar = std::make_unique<CStatusBar>();
            ASSERT_TRUE(m_bar->SubclassWindow(bar));
            ASSERT_TRUE(m_bar->Create(Handler(STATUS_PANE_STATUS), Handler(STATUS_PANE_NOTIFICATIONS),
                                      Handler(STATUS_PANE_EMERGENCY), &m_client, minHeight));
            // Editing has to be allowed explicitly; with SetEditable(false) a right click on the
            // text does nothing.
            m_bar->SetEditable(true);
            m_bar->SetStatusPane(m_icons, 0, {16, 16}, L"At lunch");
            m_bar->SetNotificationsPane(m_icons, 13, {16, 16}, L"Notifications: 2");
            // Leaves the status and notifications panes showing. Tests that need the connection or
            // the emergency turn them on themselves.
            m_bar->SetPaneVisible(STATUS_PANE_CONNECTION, false);
            m_bar->SetPaneVisible(STATUS_PANE_MAINTENANCE, false);
            m_bar->SetEmergencyText(false, L"", L"");
        });
    }
    // The handler writes into this fixture, so the bar must not outlive it; the destructor
    // releases the bar first.
    CStatusBar::ClickHandler Handler(int pane) {
        return [this, pane](int x, int y, const RECT&) { m_clicks.push_back({pane, {x, y}}); };
    }
    HWND Bar() const { return m_bar->GetHwnd(); }
    HWND Edit() { return m_ui.Item(Bar(), CStatusBar::kEditId); }
    // Pieces are centred in the bar, so a click at half its height falls on them whatever their
    // own heights are.
    LONG Middle() {
        return m_ui.OnUi([&] {
            RECT client{};
            GetClientRect(Bar(), &client);
            return client.bottom / 2;
        });
    }
    void Mouse(UINT message, POINT client) {
        m_ui.OnUi([&] { test::input::Mouse(message, Bar(), client); });
    }
    void RightClickOnTheText() {
        Mouse(WM_RBUTTONDOWN, {kTextLeft + 5, Middle()});
        Mouse(WM_RBUTTONUP, {kTextLeft + 5, Middle()});
    }
    // Goes through the whole journal, so a test that wants the calls of one step only has to clear
    // it first. The position in the journal also selects the arguments of that call.
    std::vector<std::pair<int, std::wstring>> Stored() {
        std::vector<std::pair<int, std::wstring>> stored;
        const auto journal = m_client.Journal();
        for (std::size_t i = 0; i < journal.size(); ++i) {
            if (journal[i] == "SetStatusMessage") {
                const auto [code, text] = m_client.ArgsAt<int, std::wstring>(i);
                stored.emplace_back(code, text);
            }
        }
        return stored;
    }
    // Visits the red level of every pixel of the bar's columns from `left` to `right`, as the bar paints now.
    void EachRed(LONG left, LONG right, const std::function<void(LONG x, int red)>& visit) {
        m_ui.OnUi([&] {
            // The picture belongs to the caller and is deleted below, after all visits.
            const HBITMAP picture = RenderWindow(Bar());
            for (LONG y = 0; y < picture->height; ++y) {
                // Columns past the picture's width are left out, so a caller may pass a `right`
                // beyond the bar.
                for (LONG x = left; x < std::min(right, picture->width); ++x) {
                    // Red stands in bits 16 to 23 of a pixel: 0x404040 gives 64. One colour is
                    // enough, as the tests compare greys.
                    visit(x, static_cast<int>((picture->PixelData()[y * picture->width + x] >> 16) & 0xFF));
                }
            }
            DeleteObject(picture);
        });
    }
    int Darkest(LONG left, LONG right) {
        // Starts at white, which is also the result for an empty range.
        int darkest = 255;
        EachRed(left, right, [&](LONG, int red) { darkest = std::min(darkest, red); });
        return darkest;
    }
    // The rightmost column of the status text before `right` with a pixel darker than half.
    LONG RightmostInk(LONG right) {
        // Stays -1 when no pixel is dark enough.
        LONG rightmost = -1;
        EachRed(kTextLeft, right, [&](LONG x, int red) { rightmost = red < 128 ? std::max(rightmost, x) : rightmost; });
        return rightmost;
    }

    test::UiHarness m_ui;
    test::RecordingClient m_client;
    std::shared_ptr<CAnimation> m_icons = std::make_shared<CAnimation>();
    HWND m_main = nullptr;
    std::unique_ptr<CStatusBar> m_bar;
    std::vector<Click> m_clicks;
};

struct EditCase {
    const char* name;
    std::wstring typed;
    // Ends the editing: a key, or a focus moved elsewhere, or a left click on the bar.
    UINT endKey;
    // Read only when endKey is 0; if this is false too, the left click ends the editing.
    bool focusAway;
    std::vector<std::pair<int, std::wstring>> stored;
};

TEST_F(StatusBarTest, ARightClickEditsTheMessageInPlaceEnterOrLeavingCommitsEscapeCancels) {
    const EditCase cases[] = {
        {"Enter", L"Back soon", VK_RETURN, false, {{kStatus, L"Back soon"}}},
        {"Escape", L"Back soon", VK_ESCAPE, false, {}},
        {"the focus elsewhere", L"Back soon", 0, true, {{kStatus, L"Back soon"}}},
        {"a left click on the bar", L"Back soon", 0, false, {{kStatus, L"Back soon"}}},
        {"unchanged", L"", VK_RETURN, false, {}},
    };
    Make();
    for (const EditCase& c : cases) {
        m_client.ClearJournal();
        RightClickOnTheText();
        ASSERT_TRUE(m_bar->IsEditing()) << c.name;
        EXPECT_TRUE(m_ui.IsVisible(Edit())) << c.name;
        EXPECT_EQ(m_ui.OnUi([&] { return GetFocus(); }), Edit()) << c.name;
        // The box is filled from the client, whose answer stays "At lunch" throughout, so a
        // message stored by one case does not change the start of the next.
        EXPECT_EQ(m_ui.Text(Edit()), L"At lunch") << c.name;
        if (!c.typed.empty()) {
            // Typing replaces the whole message: the stored text is "Back soon" with nothing left
            // of "At lunch". With nothing typed, Enter finds the text unchanged and stores
            // nothing.
            m_ui.Type(c.typed);
        }
        if (c.endKey) {
            m_ui.Press(c.endKey);
        } else if (c.focusAway) {
            m_ui.Focus(m_main, kOther);
        } else {
            m_ui.Click(Bar(), POINT{kWidth - 30, Middle()});
        }
        EXPECT_FALSE(m_bar->IsEditing()) << c.name;
        EXPECT_FALSE(m_ui.IsVisible(Edit())) << c.name;
        EXPECT_EQ(m_ui.OnUi([&] { return GetFocus(); }), m_ui.Item(m_main, kOther)) << c.name << ": given back";
        EXPECT_EQ(Stored(), c.stored) << c.name;
        EXPECT_EQ(m_ui.Text(Edit()), L"") << c.name;
    }
}

// A taken message is one the filter handled itself; it also ends the editing, so the loop expects
// IsEditing to be the opposite of taken.
struct FilterCase {
    const char* name;
    UINT message;
    WPARAM key;
    bool taken;
    std::vector<std::pair<int, std::wstring>> stored;
};

TEST_F(StatusBarTest, TheMainWindowsFilterTakesEnterAndEscapeForTheBoxAndAnyCodeMayEndTheEditing) {
    const FilterCase cases[] = {
        {"Enter", WM_KEYDOWN, VK_RETURN, true, {{kStatus, L"Back soon"}}},
        {"Escape", WM_KEYDOWN, VK_ESCAPE, true, {}},
        {"another key", WM_KEYDOWN, 'A', false, {}},
        {"a key going up", WM_KEYUP, VK_RETURN, false, {}},
    };
    Make();
    for (const FilterCase& c : cases) {
        m_client.ClearJournal();
        RightClickOnTheText();
        m_ui.Type(L"Back soon");
        // The message is built by hand and given straight to the filter, so the box itself never
        // receives this key.
        MSG message;
        message.hwnd = Edit();
        message.message = c.message;
        message.wParam = c.key;
        EXPECT_EQ(m_ui.OnUi([&] { return m_bar->PreTranslateEditKey(message); }), c.taken) << c.name;
        EXPECT_EQ(m_bar->IsEditing(), !c.taken) << c.name;
        // Compared before RequestEndEdit, so that nothing stored by that call is counted.
        EXPECT_EQ(Stored(), c.stored) << c.name;
        // Closes the box in the last two cases, where the filter took nothing. In the first two
        // the editing is already over and the call has to leave it so.
        m_ui.OnUi([&] { m_bar->RequestEndEdit(); });
        EXPECT_FALSE(m_bar->IsEditing()) << c.name;
    }
    // The very message that was taken above has to pass once no editing is going on, or Enter
    // would be lost to the rest of the main window.
    MSG enter;
    enter.hwnd = Edit();
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_FALSE(m_ui.OnUi([&] { return m_bar->PreTranslateEditKey(enter); })) << "not editing";
}

TEST_F(StatusBarTest, APaneSetOnAnotherThreadIsPaintedByTheUiThread) {
    Make();
    const int before = Darkest(kTextLeft, kTextLeft + 60);
    std::thread([&] { m_bar->SetStatusText(L""); }).join();
    // Lets the UI thread do the work that the other thread's call left for it before the pixels
    // are read.
    m_ui.RunUntilIdle();
    // Shows that there was dark text to begin with; without it the next check could pass on an
    // empty bar.
    EXPECT_LT(before, 128);
    EXPECT_GT(Darkest(kTextLeft, kTextLeft + 60), 200) << "the text is gone";
}

TEST_F(StatusBarTest, ASixtyFifthCharacterCannotBeTyped) {
    Make();
    RightClickOnTheText();
    // Six characters more than the box holds. The old message is replaced by the first ones typed,
    // so all 64 places are free for them.
    m_ui.Type(std::wstring(70, L'a'));
    EXPECT_EQ(m_ui.Text(Edit()), std::wstring(64, L'a'));
    m_ui.Press(VK_RETURN);
    EXPECT_EQ(Stored(), (std::vector<std::pair<int, std::wstring>>{{kStatus, std::wstring(64, L'a')}}));
}

TEST_F(StatusBarTest, NoEditingBeforeItIsAllowedNorAfterAClickBesideTheText) {
    Make();
    m_ui.OnUi([&] { m_bar->SetEditable(false); });
    RightClickOnTheText();
    EXPECT_FALSE(m_bar->IsEditing());
    m_ui.OnUi([&] { m_bar->SetEditable(true); });
    // 5 pixels from the right end lies in the strip kept for the size grip, beside all panes.
    Mouse(WM_RBUTTONDOWN, {kWidth - 5, Middle()});
    EXPECT_FALSE(m_bar->IsEditing()) << "the size grip";
    // Both clicks are turned down before the client is even asked for the message to edit.
    EXPECT_EQ(m_client.Calls<&CClient::GetStatusMessage>(), 0u);
}

TEST_F(StatusBarTest, WithoutTheNotificationsTheStatusTextReachesTheUsableRightEdgeWithAnEllipsis) {
    Make();
    const std::wstring text = L"Driving the north route until the evening, call the dispatch desk for anything urgent";
    m_ui.OnUi([&] {
        m_bar->SetPaneVisible(STATUS_PANE_NOTIFICATIONS, false);
        m_bar->SetStatusText(text);
    });
    const LONG usableRight = m_ui.OnUi([&] {
        RECT part{};
        SendMessage(Bar(), SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
        // The part's height is kept free at the right for the size grip, so a part 20 high would
        // leave 380 of the 400 pixels.
        return kWidth - (part.bottom - part.top);
    });
    // Searches up to the bar's full width, so ink drawn past the usable edge would be found as
    // well.
    const LONG ink = RightmostInk(kWidth);
    EXPECT_LT(ink, usableRight);
    // The text is far too long for the bar, so the cut has to fall close to the edge; ink ending
    // 12 or more pixels earlier means that room was wasted.
    EXPECT_GT(ink, usableRight - 12) << "cut at the edge";
    EXPECT_TRUE(m_ui.MatchesReference(Bar(), TALVIK_UI_SHELL_REFERENCES "/status-bar-without-notifications.png"));
}

TEST_F(StatusBarTest, ADisabledPaneDrawsItsMarkFadedAndItsTextGreyAndIgnoresClicks) {
    Make();
    // Red levels of the system colours, to compare with what Darkest returns.
    const int face = (GetSysColor(COLOR_BTNFACE) & 0xFF);
    const int grey = (GetSysColor(COLOR_GRAYTEXT) & 0xFF);
    // The mark is a triangle of grey 64.
    EXPECT_NEAR(Darkest(kMarkLeft, kMarkLeft + 8), 64, 2);
    EXPECT_LT(Darkest(kTextLeft, kTextLeft + 30), 40) << "button text";
    const POINT onStatus{kTextLeft + 2, Middle()};
    m_ui.Click(Bar(), onStatus);
    ASSERT_EQ(m_clicks.size(), 1u);
    EXPECT_EQ(m_clicks[0].pane, STATUS_PANE_STATUS);
    // The main window stands at 10 on the screen and the icon at 3 in the bar, so the handler gets
    // 10 + 3 - 6 = 7.
    EXPECT_EQ(m_clicks[0].point.x, 10 + 3 - 6) << "6 pixels left of the icon, on the screen";

    m_ui.OnUi([&] {
        m_bar->SetPaneEnabled(STATUS_PANE_STATUS, false);
        m_bar->SetPaneEnabled(STATUS_PANE_NOTIFICATIONS, false);
    });
    // The mark's grey of 64 is blended with the bar's face by 200 parts in 255: a face of 240
    // gives (12800 + 13200) / 255, about 101.
    EXPECT_NEAR(Darkest(kMarkLeft, kMarkLeft + 8), (64 * 200 + face * 55) / 255, 3) << "alpha 200";
    EXPECT_NEAR(Darkest(kTextLeft, kTextLeft + 30), grey, 8) << "grey text";
    m_ui.Click(Bar(), onStatus);
    m_ui.Click(Bar(), POINT{kWidth - 40, Middle()});
    // The one click is still the earlier one on the enabled pane.
    EXPECT_EQ(m_clicks.size(), 1u) << "neither pane takes a click";
}

TEST_F(StatusBarTest, TheVisiblePanesGetTooltipsOverTheirIcons) {
    Make();
    // Gives -1 when there is no tooltip window at all, which tells that apart from a tooltip
    // without tools.
    const auto tools = [&] {
        return m_ui.OnUi([&] {
            const HWND tip = test::OwnedTooltip(m_main);
            return tip ? SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0) : LRESULT{-1};
        });
    };
    m_ui.RunUntilIdle();
    // The status pane is visible too but is not counted, as it has no tooltip.
    EXPECT_EQ(tools(), 1) << "the notifications";
    m_ui.OnUi([&] {
        m_bar->SetConnectionPane(m_icons, 0, {16, 16}, L"Connection status: Good");
        m_bar->SetPaneVisible(STATUS_PANE_CONNECTION, true);
        m_bar->SetEmergencyText(true, L"Emergency", L"");
    });
    EXPECT_EQ(tools(), 2) << "the emergency has no tooltip";
    // The third argument is the tooltip's text. With it empty the pane was visible and still added
    // no tool; now the count goes from 2 to 3.
    m_ui.OnUi([&] { m_bar->SetEmergencyText(true, L"Emergency", L"Emergency!"); });
    EXPECT_EQ(tools(), 3);
}

TEST_F(StatusBarTest, AMinimumHeightOutsideSixToNinetyNineLeavesTheControlsOwn) {
    // Builds a bar with the given minimum, measures it and takes it down again, so that the next
    // call can make its own.
    const auto height = [&](int minimum) {
        Make(minimum);
        const LONG result = m_ui.OnUi([&] {
            RECT rect{};
            GetWindowRect(Bar(), &rect);
            return rect.bottom - rect.top;
        });
        m_ui.OnUi([&] {
            m_bar.reset();
            DestroyWindow(m_main);
        });
        return result;
    };
    // A minimum of 0 gives the control's own height as the measure. 5 and 100 lie just outside the
    // accepted range and must not change it; 40 lies inside and has to make the bar higher.
    const LONG own = height(0);
    EXPECT_EQ(height(5), own);
    EXPECT_EQ(height(100), own);
    EXPECT_GT(height(40), own);
}

}  // namespace
