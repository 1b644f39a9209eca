/*
 * Injects key presses, runs them through a message loop like an application's, and compares the
 * WM_COMMAND messages that reach a target window with those its accelerator table should give. The
 * window procedure is a plain function, so it records into a global list that the fixture empties
 * for each test. Further tests parse tables from JSON text and load them by resource number,
 * checking the error codes of those refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/menu/Accelerator.h"
#include "platform/toolkit/menu/AcceleratorResource.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

using namespace plat;

std::vector<WPARAM> g_commands;

LRESULT TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Accelerators : public ::testing::Test {
protected:
    Accelerators() {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = TargetProc;
        windowClass.lpszClassName = L"AcceleratorTarget";
        RegisterClass(&windowClass);
        m_window =
            CreateWindowEx(0, L"AcceleratorTarget", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
        // Keyboard input goes to the window with the focus, so the injected keys would miss the
        // target without this.
        SetFocus(m_window);
        // The last entry lacks FVIRTKEY: it matches the character x and not a key.
        const ACCEL entries[] = {
            {FVIRTKEY | FCONTROL, 'K', 300},
            {FVIRTKEY, VK_F9, 301},
            {0, 'x', 302},
        };
        m_table = CreateAcceleratorTable(entries, 3);
        g_commands.clear();
    }
    ~Accelerators() override {
        DestroyAcceleratorTable(m_table);
        DestroyWindow(m_window);
    }

    // The application's loop: the table first, then translation and dispatch.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message the table takes must not be dispatched as well. For the rest,
            // TranslateMessage posts the WM_CHAR of a key, which comes round this loop again; that
            // second pass is where a character entry such as 'x' matches.
            if (!TranslateAccelerator(m_window, m_table, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    // The held keys stay down while the press is pumped, because the table is matched against the
    // modifiers' state at that time. The releases are pumped as well, so that the next call starts
    // with an empty queue.
    void Type(std::vector<UINT> held, UINT vk) {
        for (UINT key : held) {
            InjectKey(key, true);
        }
        InjectKey(vk, true);
        Pump();
        InjectKey(vk, false);
        for (UINT key : held) {
            InjectKey(key, false);
        }
        Pump();
    }

    HWND m_window;
    HACCEL m_table;
};

// The high word 1 marks a command as coming from an accelerator: for 300 the wParam is 65536 + 300
// = 65836.
TEST_F(Accelerators, AKeyOfTheTableReachesWmCommand) {
    Type({VK_CONTROL}, 'K');
    Type({}, VK_F9);
    Type({}, 'X');  // typed as "x"
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(300, 1), MAKEWPARAM(301, 1), MAKEWPARAM(302, 1)}));
}

// Each of these presses has one modifier too few or too many for an entry of the table.
TEST_F(Accelerators, ModifiersMustMatchExactly) {
    Type({}, 'K');
    Type({VK_CONTROL, VK_SHIFT}, 'K');
    Type({VK_CONTROL}, VK_F9);
    EXPECT_TRUE(g_commands.empty());
    MSG keyDown;
    keyDown.hwnd = m_window;
    keyDown.message = WM_KEYDOWN;
    keyDown.wParam = 'K';
    EXPECT_EQ(TranslateAccelerator(m_window, nullptr, &keyDown), 0);  // no such table
}

TEST_F(Accelerators, ATableFromTheResourcesTellsItsKeysApart) {
    // The fixture's destructor frees just the table that m_table holds at the end, so the first
    // one goes before it is replaced.
    DestroyAcceleratorTable(m_table);
    m_table = ParseAccelerators(R"({"entries": [
        {"key": 70, "virtkey": true, "control": true, "command": 310},
        {"key": 70, "virtkey": true, "control": true, "shift": true, "command": 311},
        {"key": 113, "command": 312}]})");
    ASSERT_NE(m_table, nullptr);
    Type({VK_CONTROL}, 'F');
    Type({VK_CONTROL, VK_SHIFT}, 'F');
    Type({}, 'Q');  // typed as "q", character 113
    // Alt added to Ctrl+F matches neither entry for F, so four presses give three commands.
    Type({VK_MENU, VK_CONTROL}, 'F');
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(310, 1), MAKEWPARAM(311, 1), MAKEWPARAM(312, 1)}));
}

// One bad entry rejects the whole table, as the last text shows. A command must fit the 16 bits of
// the low word of wParam, which 70000 does not, and a modifier must be a boolean, not the number
// 1.
TEST(AcceleratorResource, RejectsWhatIsNotATable) {
    for (const char* text : {
             R"([])",
             R"({"entries": []})",
             R"({"entries": [{"key": 70}]})",
             R"({"entries": [{"key": 70, "command": 70000}]})",
             R"({"entries": [{"key": -1, "command": 1}]})",
             R"({"entries": [{"key": 70, "command": 1, "control": 1}]})",
             R"({"entries": [{"key": 70, "command": 1}, 5]})",
         }) {
        SCOPED_TRACE(text);
        // Cleared in each round, so that an error left by the text before cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_EQ(ParseAccelerators(text), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    SetLastError(0);
    EXPECT_EQ(LoadAccelerators(60999), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(AcceleratorResource, TheMainWindowsTableIsCompiledIn) {
    const HACCEL table = LoadAccelerators(353);
    EXPECT_NE(table, nullptr);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

}  // namespace
