/*
 * Checks a framed row of tabs: which view is shown, where the strip stands, what is drawn, and
 * what the parent and the resources are told. The parent and the views share one window procedure,
 * which writes what it hears into the current test's Recorder through a global pointer, while
 * Resources records the drawing and selection calls. Tests open the frame with views or with keyed
 * items only, act through clicks or direct calls, and then compare the recorded lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gdi/Colour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/OwnedTooltip.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/tabs/CTabbedChildWindow.h"
#include "ui/kit/tabs/ITabResources.h"

namespace {

using namespace plat;

constexpr int kIcon = 16;
// Given to the frame as its tab area height and used again in the expected rectangles.
constexpr int kStrip = 28;
constexpr UINT kViewCommand = 4711;
// Puts the strip at the top of the frame, whereas kDefaultTabStyles puts it at the bottom.
constexpr DWORD kTopStrip = 0x6040;

// Records what the frame asks of its owner, and draws each icon and badge as a square of its own colour.
struct Resources : ITabResources {
    std::vector<int> icons;
    std::vector<std::string> badges;
    std::vector<std::string> selected;

    int GetIconHeight() override { return kIcon; }
    // Image 1 is drawn green and all others blue, so that an icon drawn for the wrong item shows
    // in the reference picture.
    void DrawIcon(HDC dc, const CTabViewTabItem& item, int x, int y, BYTE) override {
        const int image = item.GetImageIndex();
        icons.push_back(image);
        const RECT square{x, y, x + kIcon, y + kIcon};
        Fill(dc, square, image == 1 ? RGB(0, 128, 0) : RGB(0, 0, 192));
    }
    // Called for items with and without a badge, and records both. Only "favs" gets a square, 6 ×
    // 6 and one pixel in from the top right corner: with right = 100 and top = 0 it covers 93 to
    // 99 across and 1 to 7 down.
    void DrawBadge(HDC dc, const CTabViewTabItem& item, const RECT& rect) override {
        badges.push_back(item.GetId());
        if (item.GetId() == "favs") {
            const RECT badge{rect.right - 7, rect.top + 1, rect.right - 1, rect.top + 7};
            Fill(dc, badge, RGB(220, 0, 0));
        }
    }
    void OnItemSelected(const CTabViewTabItem& item) override { selected.push_back(item.GetId()); }

    static void Fill(HDC dc, const RECT& rect, COLORREF colour) {
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
};

// The frame's parent and its views: records the selections it is told and what the views hear reflected.
struct Recorder {
    std::vector<HWND> selections;
    // The window that got the message back, and the message.
    std::vector<std::pair<HWND, UINT>> reflected;
    // What the parent heard of keyed items (their selection comes as the number the frame's selection has):
    // the message, the key and the index.
    bool keyedItems = false;
    std::vector<std::tuple<UINT, std::string, LPARAM>> keyed;
};
// A window procedure is a plain function and cannot reach the fixture, so the fixture leaves its
// recorder here while it lives.
Recorder* g_recorder = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before the check for kTabSelected: a keyed selection arrives under the same
    // number, but its wParam is a key, not a window, and would be stored as a window handle.
    if (g_recorder && g_recorder->keyedItems &&
        (message == CTabbedChildWindow::kKeySelected || message == CTabbedChildWindow::kCloseSelected)) {
        // The message carries only a pointer to the key; storing it as std::string keeps a copy
        // that outlives the message.
        g_recorder->keyed.emplace_back(message, reinterpret_cast<const char*>(wParam), lParam);
        return 0;
    }
    if (message == CTabbedChildWindow::kTabSelected) {
        g_recorder->selections.push_back(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    // The views are of this class too, so hwnd tells which of them got its notification back.
    if (message == OCM_COMMAND) {
        g_recorder->reflected.emplace_back(hwnd, message);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class TabbedChildWindow : public ::testing::Test {
protected:
    TabbedChildWindow() { g_recorder = &m_recorder; }
    // The frame is destroyed while g_recorder is still set, because the window procedure writes
    // through it when the frame reports something.
    ~TabbedChildWindow() override {
        m_ui.OnUi([&] { m_frame.reset(); });
        g_recorder = nullptr;
    }

    // The frame with keyed items only, as the chat window's tab bar, with close buttons.
    void OpenKeyed() {
        // Set before the frame exists, so that the parent reads even the first selection message
        // as a keyed one.
        m_recorder.keyedItems = true;
        Open(kTopStrip, false, false);
        m_ui.OnUi([&] {
            m_frame->GetTabCtrl().SetCloseButton(true);
            for (const char* key : {"alice", "bob", "carol"}) {
                // Widens the key character by character, which is enough for these ASCII names.
                m_frame->AddTab(key, std::wstring(key, key + std::char_traits<char>::length(key)), 0);
            }
            m_frame->SelectTab("alice");
        });
    }
    // Registers the window class, makes the parent, then the frame, and last the views with their
    // tabs. The tab styles, the reflection and the strip height are set before the frame's window
    // is created, the resources and the font after it but before the first tab. Without views the
    // strip stays empty for the caller to fill.
    void Open(DWORD styles, bool reflect = false, bool withViews = true) {
        m_ui.OnUi([&] {
            WNDCLASS recording;
            recording.lpfnWndProc = RecordingProc;
            recording.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            recording.lpszClassName = L"TabbedChildWindowTestRecorder";
            RegisterClass(&recording);
        });
        m_parent = m_ui.Create([] {
            return CreateWindowEx(0, L"TabbedChildWindowTestRecorder", L"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 120,
                                  nullptr, 0, nullptr);
        });
        m_ui.OnUi([&] {
            m_frame = std::make_unique<CTabbedChildWindow>();
            m_frame->SetTabStyles(styles);
            m_frame->SetReflectNotifications(reflect);
            m_frame->SetTabAreaHeight(kStrip);
            m_frameWindow = m_frame->Create(m_parent, {0, 0, 240, 120}, WS_EX_CONTROLPARENT);
            m_frame->SetTabResources(&m_resources);
            m_frame->SetTabFont(GetStockFont(DEFAULT_GUI_FONT));
            const std::vector<std::pair<std::string, std::wstring>> tabs{
                {"contacts", L"Contacts"}, {"favs", L"Favorites"}, {"recents", L"Recents"}};
            // withViews is part of the loop condition, so false adds no tab at all. The index
            // doubles as the tab's image number, which DrawIcon later records.
            for (std::size_t i = 0; withViews && i < tabs.size(); ++i) {
                // The 10 × 10 size is only a start: the frame gives the shown view its area.
                m_views.push_back(CreateWindowEx(0, L"TabbedChildWindowTestRecorder", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                 10, 10, m_frameWindow, 0, nullptr));
                m_frame->AddTab(m_views.back(), tabs[i].first, tabs[i].second, static_cast<int>(i));
            }
        });
    }
    // The window's rectangle in the frame's client coordinates, whatever the parent's place on the
    // screen.
    RECT WindowRectIn(HWND window) {
        return m_ui.OnUi([&] {
            RECT rect;
            GetWindowRect(window, &rect);
            MapWindowPoints(nullptr, m_frameWindow, reinterpret_cast<POINT*>(&rect), 2);
            return rect;
        });
    }
    POINT ItemMiddle(int index) {
        const RECT rect = m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetItemRect(index); });
        return {(rect.left + rect.right) / 2, rect.bottom - 2};  // low in the strip, below the toolkit's own row
    }
    // Looked up on each call, since some tests make a new frame, and with it a new strip, in every
    // round.
    HWND Strip() { return m_ui.Item(m_frameWindow, CTabbedChildWindow::kStripId); }
    // One entry for each view in tab order, so a single comparison shows both that the right view
    // is visible and that the others are hidden.
    std::vector<bool> Shown() {
        std::vector<bool> shown;
        for (HWND view : m_views) {
            shown.push_back(m_ui.IsVisible(view));
        }
        return shown;
    }

    test::UiHarness m_ui;
    Recorder m_recorder;
    Resources m_resources;
    HWND m_parent = nullptr;
    HWND m_frameWindow = nullptr;
    std::unique_ptr<CTabbedChildWindow> m_frame;
    std::vector<HWND> m_views;
};

// Clicked, a keyed item is the parent's to show: it hears the key and the index, and the frame shows no window.
TEST_F(TabbedChildWindow, KeyedItemsAreSelectedAddedAndRemovedByKeyAndAClickTellsTheParentTheKey) {
    OpenKeyed();
    EXPECT_TRUE(m_recorder.selections.empty());
    EXPECT_TRUE(m_recorder.keyed.empty()) << "the program's choice is not told";
    // Items count from 0, so this is "carol", the third one added.
    m_ui.Click(Strip(), ItemMiddle(2));
    using Heard = std::vector<std::tuple<UINT, std::string, LPARAM>>;
    EXPECT_EQ(m_recorder.keyed, (Heard{{CTabbedChildWindow::kKeySelected, "carol", 2}}));
    EXPECT_EQ(m_resources.selected, std::vector<std::string>{"carol"});
    // A keyed item has no window, so the frame has no view to name even after the click.
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetActiveView(); }), nullptr);

    EXPECT_TRUE(m_ui.OnUi([&] { return m_frame->SelectTab("bob"); }));
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetCurSel(); }), 1);
    // An unknown key is answered with false; a second removal of "alice" below is too.
    EXPECT_FALSE(m_ui.OnUi([&] { return m_frame->SelectTab("dave"); }));
    EXPECT_TRUE(m_ui.OnUi([&] { return m_frame->SetTabText("bob", L"Bob B."); }));
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetItem(1)->GetText(); }), L"Bob B.");
    EXPECT_TRUE(m_ui.OnUi([&] { return m_frame->RemoveTab("alice"); }));
    EXPECT_FALSE(m_ui.OnUi([&] { return m_frame->RemoveTab("alice"); }));
    // With "alice" gone, "bob" moves to 0 and "carol" from 2 to 1.
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().FindItem(std::string("carol")); }), 1);
    // Still the one entry from the click: selecting, renaming and removing by key told the parent
    // nothing.
    EXPECT_EQ(m_recorder.keyed.size(), 1u);
}

// The close button is the selected item's; a press on it must be let go over it to count.
TEST_F(TabbedChildWindow, TheSelectedItemsCloseButtonTellsTheParentWhenReleasedOverIt) {
    OpenKeyed();
    const RECT close = m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetCloseRect(); });
    const RECT first = m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetItemRect(0); });
    // An empty rectangle would make the clicks below meaningless, so the test stops here if there
    // is no button.
    ASSERT_GT(close.right, close.left);
    // Edges may coincide, hence the + 1: the button must end no further right than the first item
    // does.
    EXPECT_LT(close.right, first.right + 1);
    EXPECT_GT(close.left, first.left);
    const POINT middle{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
    m_ui.OnUi([&] {
        test::input::Mouse(WM_LBUTTONDOWN, Strip(), middle);
        // 8 pixels to the left of the button, so the release does not happen over it.
        test::input::Mouse(WM_MOUSEMOVE, Strip(), {close.left - 8, middle.y});
        test::input::Mouse(WM_LBUTTONUP, Strip(), {close.left - 8, middle.y});
    });
    EXPECT_TRUE(m_recorder.keyed.empty()) << "let go beside it";
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetCurSel(); }), 0);
    m_ui.Click(Strip(), middle);
    using Heard = std::vector<std::tuple<UINT, std::string, LPARAM>>;
    EXPECT_EQ(m_recorder.keyed, (Heard{{CTabbedChildWindow::kCloseSelected, "alice", 0}}));
    // The press takes the mouse capture; it must be given back once the button is released.
    EXPECT_EQ(m_ui.OnUi([] { return GetCapture(); }), nullptr);
}

TEST_F(TabbedChildWindow, TheFirstItemIsShownAndTheStripStandsWhereItsStyleSays) {
    struct Case {
        DWORD styles;
        RECT strip;
        RECT view;
    };
    // The frame is 120 high and the strip 28. At the top the strip leaves 28 to 120 to the view,
    // at the bottom it takes 92 to 120 and leaves 0 to 92.
    for (const Case& c : {Case{kTopStrip, {0, 0, 240, kStrip}, {0, kStrip, 240, 120}},
                          Case{CTabbedChildWindow::kDefaultTabStyles, {0, 120 - kStrip, 240, 120}, {0, 0, 240, 92}}}) {
        SCOPED_TRACE(c.styles);
        Open(c.styles);
        EXPECT_EQ(WindowRectIn(Strip()), c.strip);
        EXPECT_EQ(WindowRectIn(m_views[0]), c.view);
        EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
        // Adding the first tab selects it and tells the parent once; the two tabs added after it
        // tell nothing.
        EXPECT_EQ(m_recorder.selections, std::vector<HWND>{m_views[0]});
        // Each round needs a fresh frame and empty lists, or the selections and views of the last
        // round would be compared again.
        m_ui.OnUi([&] { m_frame.reset(); });
        m_recorder.selections.clear();
        m_views.clear();
    }
}

TEST_F(TabbedChildWindow, AClickAnywhereInAnItemShowsItsWindowHidesThePreviousAndTellsTheParent) {
    Open(kTopStrip);
    m_ui.Click(Strip(), ItemMiddle(2));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(WindowRectIn(m_views[2]), (RECT{0, kStrip, 240, 120}));
    // The first entry comes from opening the frame, the second from the click.
    EXPECT_EQ(m_recorder.selections, (std::vector<HWND>{m_views[0], m_views[2]}));
    EXPECT_EQ(m_resources.selected, std::vector<std::string>{"recents"});
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetActiveView(); }), m_views[2]);
}

TEST_F(TabbedChildWindow, SelectionByWindowShowsItAndAWindowOfNoItemChangesNothing) {
    Open(kTopStrip);
    EXPECT_TRUE(m_ui.OnUi([&] { return m_frame->DisplayTab(m_views[1]); }));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    // Asks the strip itself by message, which shows that the strip's selection moved along with
    // the visible view.
    EXPECT_EQ(m_ui.Send(Strip(), 0, TCM_GETCURSEL), 1);
    // The parent is a real window but belongs to no tab.
    EXPECT_FALSE(m_ui.OnUi([&] { return m_frame->DisplayTab(m_parent); }));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(m_recorder.selections, (std::vector<HWND>{m_views[0], m_views[1]}));
    EXPECT_TRUE(m_resources.selected.empty());  // the program's choice, not the user's
}

TEST_F(TabbedChildWindow, ItemsDrawTheirIconAndBadgeThroughTheResourcesAndKeepTheirTitlesAsTooltips) {
    Open(kTopStrip);
    // Painting may already have happened while the frame opened. Emptied lists hold just the calls
    // made for the rendering below.
    m_resources.icons.clear();
    m_resources.badges.clear();
    EXPECT_TRUE(m_ui.MatchesReference(Strip(), TALVIK_UI_KIT_REFERENCES "/tab-strip.png"));
    EXPECT_EQ(m_resources.icons, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_resources.badges, (std::vector<std::string>{"contacts", "favs", "recents"}));
    EXPECT_TRUE(m_ui.OnUi([&] { return m_frame->SetTabText(m_views[1], L"Favourites"); }));
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetItem(1)->GetText(); }), L"Favourites");
    // One tool for each item, still three after the rename. The tooltip window is found as one
    // owned by the frame's parent.
    EXPECT_EQ(m_ui.OnUi([&] { return SendMessage(test::OwnedTooltip(m_parent), TTM_GETTOOLCOUNT, 0, 0); }), 3);
}

TEST_F(TabbedChildWindow, TheItemUnderTheMouseIsHotUntilItLeaves) {
    Open(kTopStrip);
    const HWND strip = Strip();
    const POINT middle = ItemMiddle(1);
    m_ui.OnUi([&] { test::input::Mouse(WM_MOUSEMOVE, strip, middle); });
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetHotItem(); }), 1);
    // The mouse moves onto a view, which the strip must notice as leaving; -1 stands for no hot
    // item.
    m_ui.OnUi([&] { test::input::Mouse(WM_MOUSEMOVE, m_views[0], {5, 5}); });
    EXPECT_EQ(m_ui.OnUi([&] { return m_frame->GetTabCtrl().GetHotItem(); }), -1);
}

TEST_F(TabbedChildWindow, WithReflectionTheViewsHearTheirOwnNotificationsBack) {
    for (const bool reflect : {false, true}) {
        SCOPED_TRACE(reflect);
        m_recorder.reflected.clear();
        Open(kTopStrip, reflect);
        const HWND view = m_views[1];
        m_ui.OnUi([&] {
            // Sent to the frame as a control's notification to its parent would be, with the
            // sender in lParam. With reflection on, the frame returns it to that window as
            // OCM_COMMAND.
            SendMessage(m_frameWindow, WM_COMMAND, MAKEWPARAM(kViewCommand, 0), reinterpret_cast<LPARAM>(view));
        });
        using Reflected = std::vector<std::pair<HWND, UINT>>;
        const Reflected expected = reflect ? Reflected{{view, OCM_COMMAND}} : Reflected{};
        EXPECT_EQ(m_recorder.reflected, expected);
        m_ui.OnUi([&] { m_frame.reset(); });
        m_views.clear();
    }
}

}  // namespace
