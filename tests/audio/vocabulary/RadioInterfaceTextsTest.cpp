/*
 * Checks the conversions between the radio interface's codes and their texts. Each table row pairs
 * a parse function with its name function, and a text's position in the row is the code expected
 * for it, so one loop tests both directions. The signal level is a bool and has a test of its own.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "audio/vocabulary/RadioInterfaceTexts.h"

namespace {

struct Kind {
    std::int32_t (*parse)(std::string_view);
    const char* (*name)(std::int32_t);
    std::vector<std::string> names;
};

TEST(RadioInterfaceTexts, EveryKindReadsBackFromItsNameInAnyCaseAndUnknownsAreTheFirst) {
    const Kind kinds[] = {
        {ParseRadioKeying, RadioKeyingName, {"VOX", "COM", "CM108"}},
        {ParseSerialLine, SerialLineName, {"RTS", "DTR", "CTS", "DSR", "Ring", "CD"}},
        {ParseCm108Line, Cm108LineName, {"GPIO1", "GPIO2", "GPIO3", "GPIO4", "VOL UP", "VOL DN"}},
    };
    for (const Kind& kind : kinds) {
        for (std::size_t i = 0; i < kind.names.size(); ++i) {
            const auto value = static_cast<std::int32_t>(i);
            EXPECT_EQ(kind.name(value), kind.names[i]);
            EXPECT_EQ(kind.parse(kind.names[i]), value);
            std::string lower = kind.names[i];
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(kind.parse(lower), value) << lower;
        }
        // One past the last code and -1 both fall back to the first name, as unknown text parses
        // to 0: the keying row has 3 names, so code 3 reads "VOX".
        const auto count = static_cast<std::int32_t>(kind.names.size());
        EXPECT_EQ(kind.name(count), kind.names[0]);
        EXPECT_EQ(kind.name(-1), kind.names[0]);
        EXPECT_EQ(kind.parse("other"), 0);
        EXPECT_EQ(kind.parse(""), 0);
    }
    // The loop knows only positions; these lines tie the named constants to them.
    EXPECT_EQ(ParseRadioKeying("cm108"), kRadioKeyingCm108);
    EXPECT_EQ(ParseSerialLine("cd"), kSerialLineCd);
    EXPECT_EQ(ParseCm108Line("vol dn"), kCm108LineVolumeDown);
}

TEST(RadioInterfaceTexts, ALevelIsLowOnlyWhenItSaysSo) {
    EXPECT_FALSE(audio::ParseSignalLevelHigh("low"));
    EXPECT_FALSE(audio::ParseSignalLevelHigh("LOW"));
    EXPECT_TRUE(audio::ParseSignalLevelHigh("high"));
    // A mere beginning of "low" is not enough.
    EXPECT_TRUE(audio::ParseSignalLevelHigh("lo"));
    EXPECT_TRUE(audio::ParseSignalLevelHigh(""));
    EXPECT_STREQ(audio::SignalLevelName(true), "high");
    EXPECT_STREQ(audio::SignalLevelName(false), "low");
    EXPECT_EQ(GetMinWakeUpSequenceLength(), 0u);
    EXPECT_EQ(GetMaxWakeUpSequenceLength(), 2000u);
}

}  // namespace
