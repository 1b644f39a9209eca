/*
 * Tests how the hot key manager routes a binding: keyboard combinations are registered with the X
 * server and report their value, while mouse buttons and HID data go by raw input and report
 * pressed or released. The first tests unset DISPLAY and show what still works without a server.
 * The display tests start Xvfb and act through a second X client, which sends keys and buttons or
 * grabs combinations itself, and are skipped where Xvfb is missing.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "platform/input/HotKeys.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Diagnostics.h"
#include "tests/audio/HotKeyWindow.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

// Ctrl (2) in the high half and F9 (0x78) in the low half: 2 << 16 | 120.
constexpr std::uint32_t kCtrlF9 = 131192;

std::shared_ptr<IHotKeyData> Simple(std::uint32_t value) {
    return std::make_shared<CHotKeyDataSimple>(value);
}

TEST(HotKeyManagerTest, AMouseButtonGoesToRawInputEvenThoughItIsSimpleData) {
    test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    test::HotKeyWindow window;
    std::vector<bool> calls;
    // The value 4 is VK_MBUTTON without modifiers. An ID other than 0 comes back although there is
    // no display, because nothing has to be registered with a server.
    const int id = window.Manager().AddHotKey(
        Simple(4), [&](bool pressed) { calls.push_back(pressed); }, nullptr);
    ASSERT_NE(id, 0);
    window.Manager().SetKeyState(plat::VK_MBUTTON, true);
    window.Manager().SetKeyState(plat::VK_MBUTTON, false);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // True even though this manager already has the binding and there is no display; a keyboard
    // combination gets false without one.
    EXPECT_TRUE(window.Manager().CanRegister(Simple(4)));
    EXPECT_TRUE(window.Manager().EnableHotKey(id, false));
    window.Manager().SetKeyState(plat::VK_MBUTTON, true);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(window.Manager().RemoveHotKey(id));
    EXPECT_FALSE(window.Manager().RemoveHotKey(id));
    EXPECT_FALSE(window.Manager().EnableHotKey(id, true));
}

// The line is said once per process until a display is found: a display seen first makes the line due again,
// whatever ran before in this process. Without Xvfb an earlier test of the process may have had the line.
TEST(HotKeyManagerTest, WithoutADisplayKeysAreNotRegisteredAndOneLineSaysSo) {
    bool displaySeen = false;
    {
        // The block ends the window and the display before DISPLAY is unset for the rest of the
        // test.
        test::XvfbDisplay display;
        if (display.IsRunning()) {
            test::HotKeyWindow seen;
            displaySeen = seen.Manager().AddHotKey(Simple(kCtrlF9), nullptr, [](std::uint32_t) {}) != 0;
        }
    }
    test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    std::vector<std::string> lines;
    // The reporter writes into a local vector, so it is taken out again before the test ends.
    plat::SetDiagnosticReporter([&](std::string_view line) { lines.emplace_back(line); });
    {
        test::HotKeyWindow window;
        EXPECT_EQ(window.Manager().AddHotKey(Simple(kCtrlF9), nullptr, [](std::uint32_t) {}), 0);
        // A different key, and below a second window with its own manager: neither may bring the
        // line out again.
        EXPECT_EQ(window.Manager().AddHotKey(Simple(kCtrlF9 + 1), nullptr, [](std::uint32_t) {}), 0);
        EXPECT_FALSE(window.Manager().CanRegister(Simple(kCtrlF9)));
    }
    {
        test::HotKeyWindow again;
        EXPECT_EQ(again.Manager().AddHotKey(Simple(kCtrlF9), nullptr, [](std::uint32_t) {}), 0);
    }
    plat::SetDiagnosticReporter(nullptr);
    const std::vector<std::string> once{"No X display: hot keys and raw keyboard and mouse input are unavailable"};
    if (displaySeen) {
        EXPECT_EQ(lines, once);
    } else {
        EXPECT_TRUE(lines.empty() || lines == once) << lines.size();
    }
}

TEST(HotKeyManagerTest, EmptyDataMakesNoBinding) {
    test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    test::HotKeyWindow window;
    // Value 0 names no key and an empty report names no button, so both give ID 0 even with
    // callbacks at hand.
    EXPECT_EQ(window.Manager().AddHotKey(
                  Simple(0), [](bool) {}, [](std::uint32_t) {}),
              0);
    EXPECT_EQ(window.Manager().AddHotKey(
                  std::make_shared<CHotKeyDataHID>(1133, 0, 0, CHotKeyDataHID::Report{}), [](bool) {}, nullptr),
              0);
    // Data that is not HID gives an empty name, not the general text used for an unknown HID
    // device.
    EXPECT_EQ(window.Manager().GetHidDeviceName(Simple(kCtrlF9)), L"");
    EXPECT_EQ(window.Manager().TakeLearnedData(), nullptr);
}

class HotKeyManagerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        // Made here and not in the constructor, since it can connect only once the display is
        // known to run. Being declared after the display, it is also closed before the display
        // ends.
        m_client = std::make_unique<test::XTestClient>();
        ASSERT_TRUE(m_client->IsOpen());
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_client;
};

TEST_F(HotKeyManagerDisplayTest, CtrlF9RegistersWithNoRepeatStoredAndPressesOnceAlsoWithNumLock) {
    test::HotKeyWindow window;
    std::vector<std::uint32_t> values;
    const int id =
        window.Manager().AddHotKey(Simple(kCtrlF9), nullptr, [&](std::uint32_t value) { values.push_back(value); });
    ASSERT_NE(id, 0);
    // X matches a grab against the exact modifier state, locks included, so Ctrl+F9 with NumLock
    // on is another combination to the server. The second round shows that it is registered too.
    for (bool numLock : {false, true}) {
        if (numLock) {
            m_client->Tap(XK_Num_Lock);
        }
        values.clear();
        m_client->Key(XK_Control_L, true);
        m_client->Key(XK_F9, true);
        m_client->Key(XK_F9, false);
        m_client->Key(XK_Control_L, false);
        // A second binding's press marks the end of the first's events.
        bool marker = false;
        // Registered and pressed only after Ctrl+F9 was sent. Once it fires, a surplus press of
        // the first binding would already be in the values.
        const int markerId = window.Manager().AddHotKey(Simple(plat::MOD_SHIFT << 16 | plat::VK_F1), nullptr,
                                                        [&](std::uint32_t) { marker = true; });
        ASSERT_NE(markerId, 0);
        m_client->Key(XK_Shift_L, true);
        m_client->Tap(XK_F1);
        m_client->Key(XK_Shift_L, false);
        ASSERT_TRUE(window.PumpUntil([&] { return marker; }));
        EXPECT_TRUE(window.Manager().RemoveHotKey(markerId));
        // The binding was added as 0x00020078 and reports 0x40020078, with the no-repeat bit set.
        // One entry means that neither the release nor NumLock made a further press.
        EXPECT_EQ(values, std::vector<std::uint32_t>{0x4000 << 16 | kCtrlF9}) << "NumLock " << numLock;
    }
    EXPECT_TRUE(window.Manager().RemoveHotKey(id));
}

TEST_F(HotKeyManagerDisplayTest, ACombinationAnotherClientHoldsCannotBeRegistered) {
    test::HotKeyWindow window;
    EXPECT_TRUE(window.Manager().CanRegister(Simple(kCtrlF9)));
    // The server lets only one client hold a combination, so this grab succeeds only if
    // CanRegister released its own trial grab.
    EXPECT_TRUE(m_client->Grab(XK_F9, test::kXControlMask)) << "CanRegister let its grab go";
    EXPECT_FALSE(window.Manager().CanRegister(Simple(kCtrlF9)));
    EXPECT_EQ(window.Manager().AddHotKey(Simple(kCtrlF9), nullptr, [](std::uint32_t) {}), 0);
    // The client holds plain Ctrl+F9 only, so the variants with locks were still free when
    // AddHotKey tried. Had it kept one of them after failing on the plain one, the client's grab
    // here would be refused.
    for (unsigned locks :
         {0u + test::kXNumLockMask, 0u + test::kXLockMask, 0u + (test::kXLockMask | test::kXNumLockMask)}) {
        EXPECT_TRUE(m_client->Grab(XK_F9, test::kXControlMask | locks)) << "nothing of it stays registered: " << locks;
    }
}

TEST_F(HotKeyManagerDisplayTest, RawEventsPressAndReleaseAKey) {
    test::HotKeyWindow window;
    std::vector<bool> middle;
    ASSERT_NE(window.Manager().AddHotKey(
                  Simple(4), [&](bool pressed) { middle.push_back(pressed); }, nullptr),
              0);
    // X's button 2 is the middle one, which the binding knows as value 4. The press is awaited
    // before the release is sent, so each change is seen on its own.
    m_client->Button(2, true);
    ASSERT_TRUE(window.PumpUntil([&] { return middle.size() == 1; }));
    m_client->Button(2, false);
    ASSERT_TRUE(window.PumpUntil([&] { return middle.size() == 2; }));
    EXPECT_EQ(middle, (std::vector<bool>{true, false}));
}

}  // namespace
