/*
 * Tests the clipboard, the message loop and the system icons through their calls alone, with no
 * window made. The clipboard test hands text between threads: one fills and closes it, and others
 * try to open it, read it and empty it. The loop test posts a message, lets two filters and an
 * idle handler act inside Run, and ends when the idle handler posts a quit. The icon test reads
 * drawn pixels back and compares them, then checks how shared icons and copies live.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/loop/MessageLoop.h"
#include "platform/ui/MessageQueue.h"

namespace {

using namespace plat;

// Sizes the block for the terminator too: L"first" takes six wchar_t. The block is returned
// unlocked, ready for SetClipboardData, and the test does not free it.
HGLOBAL TextBlock(const std::wstring& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

TEST(Clipboard, OneThreadAtATimeOpensItAndItKeepsTheText) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, TextBlock(L"first")), nullptr);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, TextBlock(L"second")), nullptr);  // replaces the first
    bool openedElsewhere = true;
    // The join makes the result ready for the next line. The flag starts true, so only a refused
    // open can turn it false.
    std::thread([&] { openedElsewhere = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(openedElsewhere);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(ClipboardText(), L"second");
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open
    std::thread([&] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_EQ(static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT))), std::wstring(L"second"));
        EmptyClipboard();
        CloseClipboard();
    }).join();
    EXPECT_FALSE(ClipboardText());
}

// Notes WM_USER only, so the WM_NULL that the idle handler posts leaves no entry in the shared
// order.
struct Filter : CMessageFilter {
    explicit Filter(std::vector<int>& order, int name, bool consume) : order(order), name(name), consume(consume) {}
    bool PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_USER) {
            order.push_back(name);
            return consume;
        }
        return false;
    }
    std::vector<int>& order;
    int name;
    bool consume;
};

struct QuitWhenIdle : CIdleHandler {
    bool OnIdle() override {
        // Once per idle period: the first posts a message, after which the queue runs empty again.
        if (++calls == 1) {
            // Gives the loop something to wake for; on an empty queue it would wait, and the
            // second idle call would not come.
            PostMessage(nullptr, WM_NULL, 0, 0);
        } else {
            PostQuitMessage(5);
        }
        return false;
    }
    int calls = 0;
};

TEST(MessageLoop, FiltersNewestFirstThenIdleHandlersUntilQuit) {
    std::vector<int> order;
    Filter older(order, 1, false);
    Filter newer(order, 2, true);
    QuitWhenIdle idle;
    CMessageLoop loop;
    ASSERT_TRUE(AddMessageLoop(&loop));
    EXPECT_EQ(GetMessageLoop(), &loop);
    GetMessageLoop()->AddMessageFilter(&older);
    GetMessageLoop()->AddMessageFilter(&newer);
    EXPECT_FALSE(GetMessageLoop()->AddMessageFilter(&newer));
    GetMessageLoop()->AddIdleHandler(&idle);
    PostMessage(nullptr, WM_USER, 0, 0);
    // Returns the code that the second idle call gave PostQuitMessage.
    EXPECT_EQ(loop.Run(), 5);
    EXPECT_EQ(order, std::vector<int>{2});  // the newer filter consumed it
    EXPECT_EQ(idle.calls, 2);
    // Taken off before the loop, a local of this test, goes away, since the registration hands out
    // its address.
    EXPECT_TRUE(RemoveMessageLoop());
    EXPECT_EQ(GetMessageLoop(), nullptr);
}

TEST(Icons, SystemIconsAreDistinctArtworkAtAnySize) {
    std::vector<IconPixels> drawn;
    for (int id : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION, IDI_WINLOGO}) {
        HICON icon = LoadIconImage(id, 16, 16);
        IconPixels pixels;
        ASSERT_TRUE(GetIconPixels(icon, &pixels)) << id;
        EXPECT_EQ(pixels.width, 16);
        EXPECT_NE(pixels.argb[0] >> 24, 0xFFu) << id;  // a transparent corner
        const auto opaque =
            std::count_if(pixels.argb.begin(), pixels.argb.end(), [](auto p) { return p >> 24 == 0xFF; });
        // More than 64 of the 256 pixels must be solid, so a blank or faint image fails.
        EXPECT_GT(opaque, 16 * 16 / 4) << id;
        for (const auto& other : drawn) {
            EXPECT_NE(other, pixels) << id;
        }
        drawn.push_back(pixels);
        EXPECT_TRUE(DestroyIcon(icon));
    }
    EXPECT_EQ(LoadIconImage(114, 16, 16), nullptr);
    HICON shared = LoadIcon(IDI_ERROR);
    EXPECT_EQ(LoadIcon(IDI_ERROR), shared);
    EXPECT_TRUE(DestroyIcon(shared));  // shared icons stay
    HICON copy = CopyIcon(shared, 20, 10);
    IconPixels pixels;
    ASSERT_TRUE(GetIconPixels(shared, &pixels));
    ASSERT_TRUE(GetIconPixels(copy, &pixels));
    EXPECT_EQ(pixels.width, 20);
    EXPECT_EQ(pixels.height, 10);
    DestroyIcon(copy);
}

}  // namespace
