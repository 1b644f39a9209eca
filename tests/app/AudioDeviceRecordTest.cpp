/*
 * Checks the audio device record: its defaults, the fallback of the display name, and the
 * comparisons by name and line, which ignore letter case.
 */
#include <gtest/gtest.h>

#include "client/ClientTypes.h"

namespace {

TEST(AudioDeviceRecord, TheEmptyRecordStandsForTheDefaultDevice) {
    const CAudioDevice none;
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.line, -1);
    EXPECT_EQ(none.GetDisplayName(), L"");
}

TEST(AudioDeviceRecord, TheDisplayNameFallsBackToTheName) {
    // The outer parentheses keep the commas of the braced initializer from splitting the macro's
    // arguments.
    EXPECT_EQ((CAudioDevice{2, L"hw:CARD=USB,DEV=0", L"", -1}.GetDisplayName()), L"hw:CARD=USB,DEV=0");
    EXPECT_EQ((CAudioDevice{2, L"hw:CARD=USB,DEV=0", L"USB Audio", -1}.GetDisplayName()), L"USB Audio");
}

TEST(AudioDeviceRecord, EqualMeansSameLineAndNameIgnoringCase) {
    // The first case differs in index, display name and case and must still be equal; the other
    // two differ in line or name alone.
    const CAudioDevice device{3, L"Speakers (USB Audio)", L"", -1};
    const struct {
        const char* name;
        CAudioDevice other;
        bool equal;
    } cases[] = {
        {"another index, display name and case", {7, L"SPEAKERS (usb audio)", L"Other", -1}, true},
        {"another line", {3, L"Speakers (USB Audio)", L"", 0}, false},
        {"another name", {3, L"Speakers", L"", -1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device.Equals(c.other), c.equal) << c.name;
        EXPECT_EQ(device.NotEqual(c.other), !c.equal) << c.name;
    }
}

TEST(AudioDeviceRecord, SearchPredicates) {
    const CAudioDevice device{3, L"Line In", L"", 1};
    EXPECT_TRUE(device.MatchesIdAndLine(3, 1));
    EXPECT_FALSE(device.MatchesIdAndLine(3, -1));
    // Id and line must both match; here the line is right and the id is not.
    EXPECT_FALSE(device.MatchesIdAndLine(4, 1));
    EXPECT_TRUE(device.MatchesNameAndLine(L"LINE IN", 1));
    EXPECT_FALSE(device.MatchesNameAndLine(L"LINE IN", 2));
}

}  // namespace
