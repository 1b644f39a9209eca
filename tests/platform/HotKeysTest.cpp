/*
 * Drives hot keys and raw input end to end: XTestClient sends key and button events to an Xvfb
 * server, and the platform layer turns them into WM_HOTKEY and WM_INPUT messages, which
 * WatchingWindow stores. The server works on its own, so tests that count messages register raw
 * input, send their events, call Settle and only then look at the lists. The same client also
 * takes grabs, as a competing program would. The last two tests need no display: one takes DISPLAY
 * away, the other checks the key tables alone.
 */
#include "platform/input/HotKeys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/input/RawInput.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using plat::UINT;

// A window that keeps every message of the kinds it watches.
class WatchingWindow {
public:
    WatchingWindow() {
        // The handler captures this and the window is given the handler's address, so the object
        // has to stay where it was built for as long as its window exists.
        m_handler = [this](plat::HWND, UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled) {
            if (message == plat::WM_HOTKEY) {
                m_hotKeys.push_back({wParam, lParam});
                handled = true;
            } else if (message == plat::WM_INPUT) {
                // For WM_INPUT the lParam is a handle to the record, not the record itself, so the
                // data is fetched while the message is being handled.
                ReadRecord(reinterpret_cast<plat::HRAWINPUT>(lParam));
                handled = true;
            }
            return plat::LRESULT{0};
        };
        m_window = test::CreateTestWindow(&m_handler);
    }
    ~WatchingWindow() { plat::DestroyWindow(m_window); }

    plat::HWND Get() const { return m_window; }
    // Handles the queued messages until `done` holds (real time: the X server answers on its own).
    bool PumpUntil(const std::function<bool()>& done) {
        return test::Eventually([&] {
            test::RunQueueUntilIdle();
            return done();
        });
    }

    struct HotKey {
        plat::WPARAM id;
        plat::LPARAM lParam;
    };
    std::vector<HotKey> m_hotKeys;
    std::vector<plat::RAWINPUT> m_inputs;

private:
    void ReadRecord(plat::HRAWINPUT handle) {
        plat::RAWINPUT input;
        UINT size = sizeof(input);
        // The call returns the number of bytes it copied. A record is kept only when that equals
        // the full structure, so a failed or partial read adds nothing to m_inputs.
        if (plat::GetRawInputData(handle, plat::RID_INPUT, &input, &size, sizeof(plat::RAWINPUTHEADER)) == size) {
            m_inputs.push_back(input);
        }
    }

    test::Handler m_handler;
    plat::HWND m_window = nullptr;
};

class HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_display.IsRunning()) {
            // Skipping here keeps the test body from running, so no test of this fixture meets the
            // null m_client.
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_client = std::make_unique<test::XTestClient>();
        ASSERT_TRUE(m_client->IsOpen());
    }

    // A marker key that no hot key uses: once its raw release arrives, every event before it has been handled.
    void Settle(WatchingWindow& window) {
        // Records from before this call are passed over. Otherwise a second Settle in the same
        // test would find the marker of the first one and return too early. The window must be
        // registered for raw keyboard input, or the marker cannot arrive.
        const std::size_t before = window.m_inputs.size();
        m_client->Tap(XK_Scroll_Lock);
        ASSERT_TRUE(window.PumpUntil([&] {
            for (std::size_t i = before; i < window.m_inputs.size(); ++i) {
                const auto& keyboard = window.m_inputs[i].data.keyboard;
                // 0x91 is the virtual key under which Scroll Lock arrives. Waiting for the
                // release, not the press, means that both records of the marker are in the list
                // afterwards.
                if (keyboard.VKey == 0x91 && keyboard.Message == plat::WM_KEYUP) {
                    return true;
                }
            }
            return false;
        }));
    }

    bool RegisterKeyboard(plat::HWND target, plat::DWORD flags) {
        // Keyboard and mouse are registered in one call with the same flags and target. The tests
        // undo this at their end with RIDEV_REMOVE and a null target.
        const plat::RAWINPUTDEVICE devices[] = {{plat::kUsagePageGenericDesktop, plat::kUsageKeyboard, flags, target},
                                                {plat::kUsagePageGenericDesktop, plat::kUsageMouse, flags, target}};
        return plat::RegisterRawInputDevices(devices, 2, sizeof(plat::RAWINPUTDEVICE));
    }

    // Declared before the client, so that it is destroyed after it and the client's connection
    // does not outlive the server.
    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_client;
};

TEST_F(HotKeysTest, CtrlF9GivesOnePressAlsoWithNumLockOn) {
    WatchingWindow window;
    ASSERT_TRUE(RegisterKeyboard(window.Get(), plat::RIDEV_INPUTSINK));
    ASSERT_TRUE(plat::RegisterHotKey(window.Get(), 7, plat::MOD_CONTROL | plat::MOD_NOREPEAT, plat::VK_F9));
    for (bool numLock : {false, true}) {
        if (numLock) {
            // A tap toggles NumLock, so it stays on for the whole second round. X counts it as a
            // modifier, and a grab for Control alone would not match then.
            m_client->Tap(XK_Num_Lock);
        }
        // Without this the press from the first round would be counted again in the second.
        window.m_hotKeys.clear();
        m_client->Key(XK_Control_L, true);
        m_client->Key(XK_F9, true);
        m_client->Key(XK_F9, false);
        m_client->Key(XK_Control_L, false);
        Settle(window);
        ASSERT_EQ(window.m_hotKeys.size(), 1u) << "NumLock " << numLock;
        EXPECT_EQ(window.m_hotKeys[0].id, 7u);
        // The low word holds the modifiers and the high word the virtual key. MOD_NOREPEAT was
        // part of the registration but does not show up here.
        EXPECT_EQ(window.m_hotKeys[0].lParam, static_cast<plat::LPARAM>(plat::MOD_CONTROL | plat::VK_F9 << 16));
    }
    EXPECT_TRUE(plat::UnregisterHotKey(window.Get(), 7));
    // The first call removed the id, so a second one finds nothing to remove.
    EXPECT_FALSE(plat::UnregisterHotKey(window.Get(), 7));
    ASSERT_TRUE(RegisterKeyboard(nullptr, plat::RIDEV_REMOVE));
}

TEST_F(HotKeysTest, TheKeyboardsAutoRepeatIsDroppedOnlyWithNoRepeat) {
    WatchingWindow window;
    ASSERT_TRUE(RegisterKeyboard(window.Get(), plat::RIDEV_INPUTSINK));
    // Held without the flag, the server's auto-repeat reports the key again and again; how long three reports
    // took bounds how long the held key below needs to have repeated.
    ASSERT_TRUE(plat::RegisterHotKey(window.Get(), 3, plat::MOD_SHIFT, plat::VK_F1));
    const auto start = std::chrono::steady_clock::now();
    m_client->Key(XK_Shift_L, true);
    m_client->Key(XK_F1, true);
    EXPECT_TRUE(window.PumpUntil([&] { return window.m_hotKeys.size() >= 3; }));
    // This time includes the delay before the first repeat as well as the repeats, so twice as
    // long is enough for the held key below to repeat.
    const auto repeating = std::chrono::steady_clock::now() - start;
    m_client->Key(XK_F1, false);
    m_client->Key(XK_Shift_L, false);
    Settle(window);
    // The next registration uses the same key and modifier, which would be refused while this one
    // exists.
    ASSERT_TRUE(plat::UnregisterHotKey(window.Get(), 3));

    ASSERT_TRUE(plat::RegisterHotKey(window.Get(), 4, plat::MOD_SHIFT | plat::MOD_NOREPEAT, plat::VK_F1));
    window.m_hotKeys.clear();
    m_client->Key(XK_Shift_L, true);
    m_client->Key(XK_F1, true);
    const auto held = std::chrono::steady_clock::now() + 2 * repeating;
    // The queue is pumped during the wait, so repeats are handled as they come in, with the key
    // still down.
    while (std::chrono::steady_clock::now() < held) {
        test::RunQueueUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_client->Key(XK_F1, false);
    m_client->Key(XK_F1, true);  // pressed again: a new press
    m_client->Key(XK_F1, false);
    m_client->Key(XK_Shift_L, false);
    m_client->Tap(XK_F1);  // without its modifier
    Settle(window);
    // One message comes from the long hold and one from the second press. The repeats and the
    // final tap without Shift add none.
    EXPECT_EQ(window.m_hotKeys.size(), 2u);
    plat::UnregisterHotKey(window.Get(), 4);
    ASSERT_TRUE(RegisterKeyboard(nullptr, plat::RIDEV_REMOVE));
}

TEST_F(HotKeysTest, ACombinationHeldElsewhereIsRefusedAndNothingOfItStaysGrabbed) {
    WatchingWindow window;
    // The other client takes only the plain Control variant. The registration also needs the
    // variants with the lock keys, so it may get some of them before it fails on this one.
    ASSERT_TRUE(m_client->Grab(XK_F9, test::kXControlMask));
    EXPECT_FALSE(plat::RegisterHotKey(window.Get(), 1, plat::MOD_CONTROL, plat::VK_F9));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_HOTKEY_ALREADY_REGISTERED);
    // The server gives a combination to one client at a time, so these grabs succeed only if the
    // failed registration holds none of them any more.
    EXPECT_TRUE(m_client->Grab(XK_F9, test::kXControlMask | test::kXNumLockMask)) << "the NumLock variant was let go";
    EXPECT_TRUE(m_client->Grab(XK_F9, test::kXControlMask | test::kXLockMask | test::kXNumLockMask));
    // The refused registration must not leave its id behind either.
    EXPECT_FALSE(plat::UnregisterHotKey(window.Get(), 1));
}

// A grabbed key reaches no window, so that only the display tells when it is let go.
TEST_F(HotKeysTest, WhileAKeyIsGrabbedTheAsynchronousStateIsTheDisplays) {
    WatchingWindow window;
    ASSERT_TRUE(plat::RegisterHotKey(window.Get(), 1, plat::MOD_CONTROL, plat::VK_F9));
    m_client->Key(XK_Control_L, true);
    m_client->Key(XK_F9, true);
    // No message is pumped between the key event and this query, so the answer cannot come from
    // handled messages.
    EXPECT_TRUE(plat::GetAsyncKeyState(plat::VK_F9) & plat::kKeyDown);
    EXPECT_TRUE(plat::GetAsyncKeyState(plat::VK_CONTROL) & plat::kKeyDown);
    m_client->Key(XK_F9, false);
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_F9), 0);
    m_client->Key(XK_Control_L, false);
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_CONTROL), 0);
    EXPECT_TRUE(plat::UnregisterHotKey(window.Get(), 1));
}

TEST_F(HotKeysTest, OneCombinationIsOneRegistrationOfTheProcess) {
    WatchingWindow window;
    ASSERT_TRUE(plat::RegisterHotKey(window.Get(), 1, plat::MOD_ALT, 'K'));
    // Another id and MOD_NOREPEAT do not make it a different combination: key and modifiers are
    // the same, so it is refused.
    EXPECT_FALSE(plat::RegisterHotKey(window.Get(), 2, plat::MOD_ALT | plat::MOD_NOREPEAT, 'K'));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_HOTKEY_ALREADY_REGISTERED);
    EXPECT_FALSE(plat::RegisterHotKey(window.Get(), 1, plat::MOD_ALT, 'L')) << "the id is taken";
    EXPECT_FALSE(m_client->Grab(XK_k, test::kXMod1Mask)) << "the server knows the grab";
    EXPECT_TRUE(plat::UnregisterHotKey(window.Get(), 1));
    EXPECT_TRUE(m_client->Grab(XK_k, test::kXMod1Mask));
}

TEST_F(HotKeysTest, RawEventsReportKeysAndButtonsWithTheirVirtualKeys) {
    WatchingWindow window;
    ASSERT_TRUE(RegisterKeyboard(window.Get(), plat::RIDEV_INPUTSINK));
    m_client->Tap(XK_a);
    // X button 2 is the middle button and X button 8 arrives as button 4 of the raw input flags,
    // while X button 4 is a turn of the wheel.
    m_client->Button(2, true);
    m_client->Button(2, false);
    m_client->Button(8, true);
    m_client->Button(4, true);  // the wheel: left out
    Settle(window);
    std::vector<std::pair<plat::DWORD, plat::UINT>> seen;
    for (const plat::RAWINPUT& input : window.m_inputs) {
        if (input.header.dwType == plat::RIM_TYPEKEYBOARD) {
            seen.emplace_back(input.data.keyboard.VKey, input.data.keyboard.Message);
        } else {
            // Mouse records get 0x1000 in place of a virtual key. Virtual keys fit in one byte, so
            // the two kinds cannot be confused.
            seen.emplace_back(0x1000, input.data.mouse.usButtonFlags);
        }
    }
    const std::vector<std::pair<plat::DWORD, plat::UINT>> expected = {{'A', plat::WM_KEYDOWN},
                                                                      {'A', plat::WM_KEYUP},
                                                                      {0x1000, plat::RI_MOUSE_MIDDLE_BUTTON_DOWN},
                                                                      {0x1000, plat::RI_MOUSE_MIDDLE_BUTTON_UP},
                                                                      {0x1000, plat::RI_MOUSE_BUTTON_4_DOWN},
                                                                      {0x91, plat::WM_KEYDOWN},
                                                                      {0x91, plat::WM_KEYUP}};
    // The two 0x91 entries at the end are the marker tap from Settle. Comparing the whole list
    // also proves the order and that the wheel left no record.
    EXPECT_EQ(seen, expected);
    // Released only after the comparison, so that the release does not become part of the recorded
    // list.
    m_client->Button(8, false);
    m_client->Button(4, false);
    ASSERT_TRUE(RegisterKeyboard(nullptr, plat::RIDEV_REMOVE));
}

TEST(HotKeysHeadlessTest, WithoutADisplayRegistrationsFailWithOneLineSaid) {
    // This test does not use the fixture, whose display would make the registrations possible.
    test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    std::vector<std::string> lines;
    plat::SetDiagnosticReporter([&](std::string_view line) { lines.emplace_back(line); });
    test::Handler handler;
    const plat::HWND window = test::CreateTestWindow(&handler);
    EXPECT_FALSE(plat::RegisterHotKey(window, 1, plat::MOD_CONTROL, plat::VK_F9));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(plat::RegisterHotKey(window, 2, plat::MOD_CONTROL, plat::VK_F1));
    // The reporter refers to the local list of lines, so it is taken out before that list goes
    // away. Two registrations failed by now, but only the first may have written a line.
    plat::SetDiagnosticReporter(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("No X display"), std::string::npos);
    plat::DestroyWindow(window);
}

TEST(VirtualKeysTest, KeysMapBothWays) {
    const std::pair<plat::UINT, plat::detail::KeySymbol> keys[] = {{'A', XK_a},
                                                                   {'0', XK_0},
                                                                   {plat::VK_F9, XK_F9},
                                                                   {0x87, XK_F24},
                                                                   {plat::VK_NUMPAD1, XK_KP_1},
                                                                   {plat::VK_CONTROL, XK_Control_L},
                                                                   {plat::VK_LWIN, XK_Super_L},
                                                                   {0xBA, XK_semicolon}};
    for (const auto& [virtualKey, symbol] : keys) {
        EXPECT_EQ(plat::detail::KeySymbolOfVirtualKey(virtualKey), symbol) << virtualKey;
        EXPECT_EQ(plat::detail::VirtualKeyOfKeySymbol(symbol), virtualKey) << virtualKey;
    }
    // These pairs work in one direction only: the right Control key maps to VK_CONTROL, but
    // VK_CONTROL maps back to the left one, as the table above shows.
    EXPECT_EQ(plat::detail::VirtualKeyOfKeySymbol(XK_Control_R), plat::VK_CONTROL);
    EXPECT_EQ(plat::detail::VirtualKeyOfKeySymbol(XK_A), 'A') << "upper-case keysyms are the same key";
    // A virtual key without a keysym gives 0.
    EXPECT_EQ(plat::detail::KeySymbolOfVirtualKey(0xFF), 0u);
}

}  // namespace
