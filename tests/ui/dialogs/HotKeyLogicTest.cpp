/*
 * Checks the hot key logic that needs no window: the text for a key value, the capture that builds
 * such a value from presses, and the list of favourite keys for each mode. A value carries the key
 * or mouse button code in its low 16 bits and the modifier flags above them, and all three parts
 * share this layout. Words supplies made-up key names, so the expected texts do not depend on the
 * keyboard language.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "ui/dialogs/options/FavouriteKeys.h"
#include "ui/dialogs/options/HotKeyCapture.h"
#include "ui/dialogs/options/HotKeyText.h"

namespace {

using namespace plat;
using NAdvOpt::CaptureText;
using NAdvOpt::FavouriteKeys;
using NAdvOpt::HotKeyCapture;
using NAdvOpt::SimpleHotKeyText;

// The flags start at bit 16 and so never overlap a key code: Ctrl + A is 0x20000 | 0x41 = 0x20041.
// Any set of modifiers can be joined with a plain or.
constexpr std::uint32_t kAlt = 1 << 16;
constexpr std::uint32_t kCtrl = 2 << 16;
constexpr std::uint32_t kShift = 4 << 16;
constexpr std::uint32_t kWin = 8 << 16;

// Names of our own, so that the words' order and joints are what is checked; the Win keys have none.
NAdvOpt::HotKeyWords Words() {
    NAdvOpt::HotKeyWords words;
    words.keyName = [](UINT key) -> std::wstring {
        switch (key) {
            case VK_CONTROL:
                return L"Strg";
            case VK_SHIFT:
                return L"Umschalt";
            case VK_MENU:
                return L"Alt";
            case VK_LWIN:
                // With an empty name the text falls back to WIN, as the rows with kWin expect.
                return L"";
            // Other keys show their code in decimal, so 'A' is <65> and F9 is <120>.
            default:
                return L"<" + std::to_wstring(key) + L">";
        }
    };
    return words;
}

TEST(HotKeyTextTest, ModifiersComeInTheOrderAltCtrlShiftWinBeforeTheKey) {
    // A value with modifiers alone ends in a joint with nothing after it, and 0 gives an empty
    // text. Mouse buttons have wordings of their own and do not go through keyName, which would
    // give <1> for the left one.
    const struct {
        std::uint32_t value;
        std::wstring text;
    } cases[] = {
        {'A', L"<65>"},
        {kCtrl | 'A', L"Strg + <65>"},
        {kShift | kCtrl | 'A', L"Strg + Umschalt + <65>"},
        {kWin | kShift | kCtrl | kAlt | VK_F9, L"Alt + Strg + Umschalt + WIN + <120>"},
        {kWin | 'E', L"WIN + <69>"},
        {kCtrl, L"Strg + "},
        {VK_LBUTTON, L"Left mouse button"},
        {VK_MBUTTON, L"Middle mouse button"},
        {VK_RBUTTON, L"Right mouse button"},
        {VK_XBUTTON1, L"X1 mouse button"},
        {kCtrl | VK_XBUTTON2, L"Strg + X2 mouse button"},
        {0, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimpleHotKeyText(c.value, Words()), c.text) << c.value;
    }
}

TEST(HotKeyTextTest, TheCaptureTextEndsInAPlusUnlessItAlreadyDoes) {
    // The plus tells that more keys may follow. Ctrl alone already ends in one and gets no second,
    // while 0 shows the prompt with a plus added.
    const struct {
        std::uint32_t value;
        std::wstring text;
    } cases[] = {
        {0, L"Press new hotkey ... +"},          {kCtrl, L"Strg + "},
        {kCtrl | kShift, L"Strg + Umschalt + "}, {kCtrl | kShift | 'A', L"Strg + Umschalt + <65> +"},
        {VK_LBUTTON, L"Left mouse button +"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptureText(c.value, L"Press new hotkey ...", Words()), c.text) << c.value;
    }
}

// Keys and mouse buttons pressed one after another, then released.
TEST(HotKeyCaptureTest, ModifiersAddUpAndAnotherKeyReplacesTheKeyCode) {
    struct Press {
        UINT key;
        bool mouse;
    };
    // Modifiers alone complete nothing, as there is no key code yet. Both Win keys set the same
    // flag, and B after A leaves only B. The left button alone is the one case where the two
    // answers differ: releasing the mouse does not complete it, releasing a key does.
    const struct {
        std::vector<Press> presses;
        std::uint32_t value;
        bool keyUpCompletes;
        bool mouseUpCompletes;
    } cases[] = {
        {{{VK_CONTROL, false}, {VK_SHIFT, false}, {'A', false}}, kCtrl | kShift | 'A', true, true},
        {{{VK_CONTROL, false}}, kCtrl, false, false},
        {{{VK_MENU, false}, {VK_LWIN, false}, {VK_RWIN, false}}, kAlt | kWin, false, false},
        {{{'A', false}, {'B', false}}, 'B', true, true},
        {{{VK_LBUTTON, true}}, VK_LBUTTON, true, false},
        {{{VK_CONTROL, false}, {VK_LBUTTON, true}}, kCtrl | VK_LBUTTON, true, true},
        {{{VK_RBUTTON, true}}, VK_RBUTTON, true, true},
        {{{'A', false}, {VK_XBUTTON1, true}}, VK_XBUTTON1, true, true},
        {{}, 0, false, false},
    };
    for (const auto& c : cases) {
        HotKeyCapture capture;
        // A key pressed before Start must leave no trace: the row without presses expects 0 and
        // not 'Z'.
        capture.KeyDown('Z');
        capture.Start();
        for (const Press& press : c.presses) {
            press.mouse ? capture.MouseDown(press.key) : capture.KeyDown(press.key);
        }
        EXPECT_EQ(capture.Value(), c.value);
        EXPECT_EQ(capture.CompletesOnKeyUp(), c.keyUpCompletes) << c.value;
        EXPECT_EQ(capture.CompletesOnMouseUp(), c.mouseUpCompletes) << c.value;
    }
}

// Nine values in a row with the same modifiers, which works because the codes of the keypad digits
// and of the function keys are consecutive. Family(VK_F1, kCtrl) is Ctrl + F1 to Ctrl + F9.
std::vector<std::uint32_t> Family(std::uint32_t first, std::uint32_t modifiers) {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < 9; ++i) {
        keys.push_back(modifiers | (first + i));
    }
    return keys;
}

TEST(FavouriteKeysTest, EachModeRegistersItsFamilyAndAnUnknownModeTheKeypad) {
    // Mode 0 registers nothing. Numbers outside 0 to 6, negative ones included, give the same
    // plain keypad keys as mode 1.
    const struct {
        int mode;
        std::vector<std::uint32_t> keys;
    } cases[] = {
        {0, {}},
        {1, Family(VK_NUMPAD1, 0)},
        {2, Family(VK_NUMPAD1, kCtrl)},
        {3, Family(VK_NUMPAD1, kCtrl | kAlt)},
        {4, Family(VK_F1, kCtrl)},
        {5, Family(VK_F1, kCtrl | kAlt)},
        {6, Family(VK_F1, 0)},
        {7, Family(VK_NUMPAD1, 0)},
        {9, Family(VK_NUMPAD1, 0)},
        {-1, Family(VK_NUMPAD1, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FavouriteKeys(c.mode), c.keys) << c.mode;
    }
    // Names the last key outright, since Family only counts upwards and would not show by itself
    // that the ninth key is F9.
    EXPECT_EQ(FavouriteKeys(6).back(), VK_F9);
}

}  // namespace
