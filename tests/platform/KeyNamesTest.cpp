/*
 * Runs one table of keys through GetKeyName twice, without a display and on a virtual one, so both
 * ways of finding a name must agree on every entry.
 */
#include "platform/input/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input/VirtualKeys.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using plat::GetKeyName;
using plat::UINT;

struct NameCase {
    UINT key;
    std::wstring name;
};

// Keys without a character have their English names; the others the character of the US layout, which is the
// virtual display's too.
const NameCase kCases[] = {
    {plat::VK_CONTROL, L"Ctrl"},
    {plat::VK_SHIFT, L"Shift"},
    {plat::VK_MENU, L"Alt"},
    {0x91, L"Scroll Lock"},
    {plat::VK_NUMPAD1, L"Num 1"},
    {0x60, L"Num 0"},
    {0x69, L"Num 9"},
    {plat::VK_F1, L"F1"},
    {plat::VK_F9, L"F9"},
    {0x87, L"F24"},
    {plat::VK_SPACE, L"Space"},
    {plat::VK_RETURN, L"Enter"},
    {plat::VK_ESCAPE, L"Esc"},
    {plat::VK_PRIOR, L"Page Up"},
    {'A', L"A"},
    {'Z', L"Z"},
    {'0', L"0"},
    {'9', L"9"},
    {0xBA, L";"},
    {0xDE, L"'"},
    {plat::VK_LWIN, L""},
    {plat::VK_RWIN, L""},
    {0xFF, L""},
};

TEST(KeyNamesTest, WithoutADisplayCharacterKeysAreTheirAsciiCharacters) {
    // The null value takes DISPLAY away for this scope, so a display on the machine running the
    // test cannot supply the names.
    const test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    for (const NameCase& c : kCases) {
        // An empty name is an expected answer too: the table wants it for both Windows keys and
        // for 0xFF.
        EXPECT_EQ(GetKeyName(c.key), c.name) << c.key;
    }
}

TEST(KeyNamesTest, OnADisplayCharacterKeysAreWhatItsKeyboardMapGives) {
    test::XvfbDisplay display;
    // Where the virtual display cannot start, the test is skipped and not failed; the table is
    // then checked only without a display.
    if (!display.IsRunning()) {
        GTEST_SKIP() << test::XvfbDisplay::kMissing;
    }
    for (const NameCase& c : kCases) {
        EXPECT_EQ(GetKeyName(c.key), c.name) << c.key;
    }
}

}  // namespace
