/*
 * Checks what the tab icon manager paints on a chat tab: the contact's status frame, the unread
 * dot and the close glyph. Most tests paint on a clear memory surface and compare raw pixels, with
 * the expected status frames drawn from the same bitmap strip. One varies the screen DPI and reads
 * the sizes, and the last compares a real tab bar with a reference picture. The manager gets
 * contacts and bitmaps from the recording client and asks a query, backed by a set of keys,
 * whether a conversation is unread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/ScreenDpi.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/chat/CTextingTabIconManager.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/tabs/CTabViewTabItem.h"
#include "ui/kit/tabs/CTabbedChildWindow.h"

namespace {

using namespace plat;

// Large enough for the biggest rectangle painted here, which ends at 40 by 30, with a margin where
// stray pixels would show.
constexpr int kCanvas = 48;

// The pixels `draw` leaves on a clear 32-bit canvas.
std::vector<std::uint32_t> Drawn(const std::function<void(HDC)>& draw) {
    THEMES::OFFSCREEN::CMemorySurface canvas;
    canvas.SetSize(kCanvas, kCanvas);
    draw(canvas.GetDC());
    std::vector<BYTE> bytes;
    canvas.CopyBits(canvas.GetRect(), bytes);
    std::vector<std::uint32_t> pixels(std::size_t(kCanvas) * kCanvas);
    // Copies no more than both buffers hold, at 4 bytes a pixel. Were the surface to give fewer
    // bytes, the rest of the pixels would stay zero.
    std::memcpy(pixels.data(), bytes.data(), std::min(bytes.size(), pixels.size() * 4));
    return pixels;
}

// Bob is made with the list's lock but not added to it, so a test chooses when the manager can
// find him.
class TextingTabIconManagerTest : public ::testing::Test {
protected:
    TextingTabIconManagerTest() {
        // The client must have its list and customization before a test makes a manager with it.
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_bob->SetInList(true);
        m_bob->SetStatusInfo(CStatusRecord{L"", 2});
    }
    // The DPI source is set for the whole process, so it is reset here lest the next test inherit
    // the last DPI.
    ~TextingTabIconManagerTest() override { SetScreenDpiSource({}); }

    // Frame `frame` of the status strip drawn at (4, 4).
    std::vector<std::uint32_t> Frame(int frame) {
        // Draws straight from the strip, past the manager, to give an independent picture at the
        // same place the tests have it paint.
        CAnimation strip;
        strip.SetBitmap(CCustomization().LoadBuddySmallImage(CLR_NONE));
        return Drawn([&](HDC dc) { strip.DrawFrame(dc, frame, 4, 4, 255); });
    }

    // The order of these members matters: the list takes the client's address and bob takes the
    // list's lock, so each is made after what it uses and destroyed before it.
    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_list->GetModelLockPtr());
    std::set<std::string> m_unread;
    // Reads the set at each call, so a key inserted after the manager was made counts at the next
    // paint.
    CTextingTabIconManager::UnreadQuery m_query = [this](const std::string& key) { return m_unread.count(key) > 0; };
};

// Follows one tab through four paints by the same manager: contact unknown, found in the list,
// changed in status, and replaced by another object.
TEST_F(TextingTabIconManagerTest, AContactOutsideTheListShowsTheFramePassedAndIsLookedUpAgainNextTime) {
    CTextingTabIconManager icons(&m_client, m_query);
    // 17 is the frame to fall back on. It has to differ from bob's own status, or the second paint
    // could not be told from the first; the assertion below makes sure of that.
    const CTabViewTabItem tab(nullptr, m_bob->GetKey(), L"bob", 17);
    // The last argument is 128, while the expected frame is drawn with 255; the pictures must be
    // equal all the same.
    const auto draw = [&] { return Drawn([&](HDC dc) { icons.DrawIcon(dc, tab, 4, 4, 128); }); };
    EXPECT_EQ(draw(), Frame(17));
    ASSERT_TRUE(m_list->AddItem(m_bob));
    const int available = m_bob->GetStatus();
    ASSERT_NE(available, 17);
    EXPECT_EQ(draw(), Frame(available)) << "its status once the list holds it";
    m_bob->SetStatusInfo(CStatusRecord{L"", 3});
    ASSERT_NE(m_bob->GetStatus(), available);
    EXPECT_EQ(draw(), Frame(m_bob->GetStatus())) << "the contact kept, its status read at each paint";

    // Has the same name and so stands for the same tab, but is not put in the list: the manager
    // learns of it through OnContactChanged alone.
    const auto replacement = std::make_shared<BUDDY_::CBuddy>(L"bob", m_list->GetModelLockPtr());
    replacement->SetStatusInfo(CStatusRecord{L"", 5});
    ASSERT_NE(replacement->GetStatus(), m_bob->GetStatus());
    icons.OnContactChanged(m_bob->GetKey(), replacement);
    EXPECT_EQ(draw(), Frame(replacement->GetStatus())) << "the contact the list replaced it with";
}

TEST_F(TextingTabIconManagerTest, TheUnreadDotSitsInTheTopRightCornerOnlyWhileTheConversationIsUnread) {
    CTextingTabIconManager icons(&m_client, m_query);
    const CTabViewTabItem tab(nullptr, m_bob->GetKey(), L"bob", 1);
    // The offset corner shows that the dot is placed by the rectangle and not by the canvas. With
    // the right edge at 40 and the top at 3, the dot may cover x from 30 to 39 and y from 3 to 12.
    const RECT rect{2, 3, 40, 30};
    const auto badge = [&] { return Drawn([&](HDC dc) { icons.DrawBadge(dc, tab, rect); }); };
    const std::vector<std::uint32_t> clear(std::size_t(kCanvas) * kCanvas, 0);
    EXPECT_EQ(badge(), clear);
    m_unread.insert(m_bob->GetKey());
    const auto dot = badge();
    EXPECT_NE(dot, clear);
    // Looks for paint outside that square, not at the dot's shape; the assertion stops at the
    // first stray pixel.
    for (int y = 0; y < kCanvas; ++y) {
        for (int x = 0; x < kCanvas; ++x) {
            const bool inDot = x >= rect.right - 10 && x < rect.right && y >= rect.top && y < rect.top + 10;
            if (!inDot) {
                ASSERT_EQ(dot[std::size_t(y) * kCanvas + x], 0u) << x << "," << y;
            }
        }
    }
}

// Sizes do not grow in step with the DPI: 144 and 192 give the same doubled sizes, 32 for the
// frame and 20 for the dot, against 16 and 10 at 96.
TEST_F(TextingTabIconManagerTest, InHighDpiModeTheDotIs20PixelsAndTheStatusFrames32) {
    const struct {
        int dpi;
        int frame;
        int dot;
    } kCases[] = {{96, 16, 10}, {144, 32, 20}, {192, 32, 20}};
    for (const auto& test : kCases) {
        SetScreenDpiSource([dpi = test.dpi] { return dpi; });
        // Made anew after the DPI is set, as is the manager, so that neither carries sizes over
        // from the round before.
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        CTextingTabIconManager icons(&m_client, m_query);
        EXPECT_EQ(icons.GetIconHeight(), test.frame) << test.dpi;
        EXPECT_EQ(icons.GetDotWidth(), test.dot) << test.dpi;
        EXPECT_EQ(icons.GetDotHeight(), test.dot) << test.dpi;
    }
}

// Compares the states with each other and not with a picture: plain, hot and hot while pressed
// must each leave other pixels than the state before.
TEST_F(TextingTabIconManagerTest, WithoutVisualStylesTheCloseButtonIsTheCaptionGlyph) {
    CTextingTabIconManager icons(&m_client, m_query);
    const RECT rect{4, 4, 20, 20};
    const auto close = [&](bool pressed, bool hot) {
        return Drawn([&](HDC dc) { icons.DrawCloseButton(dc, rect, pressed, hot); });
    };
    const auto plain = close(false, false);
    EXPECT_NE(plain, std::vector<std::uint32_t>(std::size_t(kCanvas) * kCanvas, 0));
    EXPECT_NE(close(false, true), plain);
    EXPECT_NE(close(true, true), close(false, true));
}

// The chat window's tab bar: bob's status icon, the unread dot on carol's tab, the close glyph on the selected one.
TEST_F(TextingTabIconManagerTest, ATabBarWithStatusIconsTheUnreadDotAndTheCloseGlyph) {
    ASSERT_TRUE(m_list->AddItem(m_bob));
    test::UiHarness ui;
    // Declared before the frame, which holds its address, so that it is still there when the frame
    // goes.
    CTextingTabIconManager icons(&m_client, m_query);
    m_unread.insert("carol");
    CTabbedChildWindow frame;
    const HWND parent = ui.Create(
        [] { return CreateWindowEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 260, 60, nullptr, 0, nullptr); });
    const HWND strip = ui.OnUi([&] {
        frame.SetTabStyles(0x6040);
        frame.SetTabAreaHeight(28);
        const HWND window = frame.Create(parent, {0, 0, 260, 60});
        frame.SetTabResources(&icons);
        frame.SetTabFont(GetStockFont(DEFAULT_GUI_FONT));
        frame.GetTabCtrl().SetCloseButton(true);
        frame.AddTab(m_bob->GetKey(), L"bob", 1);
        // Carol is not in the list, so her tab shows the passed frame 1, while bob's shows his own
        // status.
        frame.AddTab("carol", L"carol", 1);
        frame.SelectTab(m_bob->GetKey());
        return GetDlgItem(window, CTabbedChildWindow::kStripId);
    });
    EXPECT_TRUE(ui.MatchesReference(strip, TALVIK_UI_CONVERSATION_REFERENCES "/chat-tab-bar.png"));
    // The window is destroyed on the UI thread that made it, while the frame and its icons still
    // exist.
    ui.OnUi([&] { DestroyWindow(frame.GetHwnd()); });
}

}  // namespace
