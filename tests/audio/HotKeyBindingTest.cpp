/*
 * Tests single bindings without a manager, a window or a device. Key states, presses and raw
 * reports are handed to them directly, and the callbacks record what comes out. All three kinds
 * have to be enabled before they report anything.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/CHIDHotKey.h"
#include "audio/CHotKey.h"
#include "audio/CHotKeyW2K.h"
#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "platform/input/VirtualKeys.h"

namespace {

using Report = CHotKeyDataHID::Report;

TEST(HotKeyBindingTest, AKeyIsPressedWhileHeldWithExactlyItsModifiers) {
    std::vector<bool> calls;
    CHotKey ctrlF9(plat::VK_F9, false, true, false, false, [&](bool pressed) { calls.push_back(pressed); });
    ASSERT_TRUE(ctrlF9.Enable(true));
    IHotKey::KeyStates keys{};
    struct Step {
        const char* name;
        std::uint32_t key;
        bool down;
        std::vector<bool> calls;
    };
    // The steps share one key table and build on each other, and each lists all calls made so far.
    // Only a change of the whole combination makes a call: Ctrl completes it (true), Shift on top
    // breaks it (false), and setting F9 down again while it is held adds nothing.
    const Step steps[] = {
        {"F9 alone", plat::VK_F9, true, {}},
        {"then Ctrl", plat::VK_CONTROL, true, {true}},
        {"Shift on top releases", plat::VK_SHIFT, true, {true, false}},
        {"Shift up presses again", plat::VK_SHIFT, false, {true, false, true}},
        {"held: no second press", plat::VK_F9, true, {true, false, true}},
        {"either Win key counts as Win", plat::VK_RWIN, true, {true, false, true, false}},
        {"Win up", plat::VK_RWIN, false, {true, false, true, false, true}},
        {"F9 up releases", plat::VK_F9, false, {true, false, true, false, true, false}},
    };
    for (const auto& step : steps) {
        keys[step.key] = step.down;
        ctrlF9.CheckKeyState(keys);
        EXPECT_EQ(calls, step.calls) << step.name;
    }
    EXPECT_TRUE(ctrlF9.Enable(false));
    // Ctrl is still down from the second step, so this completes the combination again; only the
    // disabling keeps the count at 6.
    keys[plat::VK_F9] = true;
    ctrlF9.CheckKeyState(keys);
    EXPECT_EQ(calls.size(), 6u) << "a disabled key reports nothing";
}

TEST(HotKeyBindingTest, KeysGiveBackTheirData) {
    const CHotKey winShiftA('A', true, false, false, true, [](bool) {});
    // Shift is 4 and Win is 8, together 12. The data holds them above the key's 16 bits: 12 << 16
    // | 65 = 786497.
    EXPECT_EQ(winShiftA.GetModifiers(), 12u);
    EXPECT_EQ(winShiftA.GetData()->WriteJson("K"), "\"K\":" + std::to_string(12 << 16 | 'A'));
    CHotKey empty(0, false, false, false, false, [](bool) {});
    EXPECT_FALSE(empty.Enable(true)) << "an empty binding cannot be enabled";
    CHotKey noCallback('A', false, false, false, false, nullptr);
    EXPECT_FALSE(noCallback.Enable(true));
}

TEST(HotKeyBindingTest, ARegisteredKeyReportsItsValueWhileEnabled) {
    std::vector<std::uint32_t> values;
    // The value packs the modifiers in the high half, 0x4002 (no-repeat and Ctrl), and the key in
    // the low half, 0x78 (F9). The callback gets it back whole.
    CHotKeyW2K hotKey(0x40020078, [&](std::uint32_t value) { values.push_back(value); });
    EXPECT_EQ(hotKey.GetVirtualKey(), 0x78u);
    EXPECT_EQ(hotKey.GetModifiers(), 0x4002u);
    hotKey.Press();
    EXPECT_TRUE(values.empty()) << "not enabled yet";
    ASSERT_TRUE(hotKey.Enable(true));
    hotKey.Press();
    EXPECT_EQ(values, std::vector<std::uint32_t>{0x40020078});
}

struct HidCase {
    const char* name;
    std::vector<Report> reports;
    int presses;
};

TEST(HotKeyBindingTest, TwoHidPatternsFireOnceInEitherOrder) {
    const Report down = {0, 1, 0, 0};
    const Report up = {0, 0, 0, 0};
    // A press needs both patterns seen, in any order, and firing starts the count afresh: down, up
    // fires, then up, down fires again, which makes 2. The same pattern twice still leaves the
    // other one missing. {0, 1, 0} agrees with the first three bytes of down but is too short to
    // match, so only up is seen.
    const HidCase cases[] = {
        {"down then up", {down, up}, 1},
        {"up then down", {up, down}, 1},
        {"a repeated first report does not fire", {down, down}, 0},
        {"each cycle fires once", {down, up, up, down}, 2},
        {"a report of another length", {{0, 1, 0}, up}, 0},
    };
    for (const auto& c : cases) {
        int presses = 0;
        // Each case gets a new button, so a half-finished pair cannot carry over to the next. The
        // callback is called only with true: such a button reports presses, no releases.
        CHIDHotKey button(CHotKeyDataHID::FromPatterns(1133, 49948, 3, {down, up}), [&](bool pressed) {
            EXPECT_TRUE(pressed);
            ++presses;
        });
        ASSERT_TRUE(button.Enable(true));
        for (const Report& report : c.reports) {
            button.MatchReport(1133, 49948, 3, report);
        }
        EXPECT_EQ(presses, c.presses) << c.name;
    }
}

TEST(HotKeyBindingTest, AHidButtonAnswersOnlyForItsDeviceWhileEnabled) {
    int presses = 0;
    CHIDHotKey button(CHotKeyDataHID(1133, 49948, 3, {0, 1}), [&](bool) { ++presses; });
    const Report report = {0, 1};
    EXPECT_FALSE(button.MatchReport(1133, 49948, 3, report)) << "not enabled";
    ASSERT_TRUE(button.Enable(true));
    // Each of the next three calls differs from the binding in one thing only: version, product or
    // report. The count of 1 at the end shows that none of them reached the callback.
    EXPECT_FALSE(button.MatchReport(1133, 49948, 4, report)) << "another version";
    EXPECT_FALSE(button.MatchReport(1133, 1, 3, report));
    EXPECT_FALSE(button.MatchReport(1133, 49948, 3, Report{0, 2}));
    EXPECT_TRUE(button.MatchReport(1133, 49948, 3, report));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(HotKeyDataEquals(button.GetData(), std::make_shared<CHotKeyDataHID>(1133, 49948, 3, report)));
}

}  // namespace
