/*
 * Checks the tables that turn presence texts into codes and back, for statuses, devices and
 * platforms, and the image code belonging to a status. Reading a text ignores case, and an unknown
 * text gives 0.
 */
#include <gtest/gtest.h>

#include "contacts/vocabulary/PresenceCodes.h"

namespace {

TEST(PresenceCodes, StatusTextsReadIgnoringCaseAndUnknownTextsReadAsOffline) {
    // The whole text has to match: a trailing blank or a missing letter already reads as 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"offline", 0},    {"standby", 1},    {"online", 2}, {"busy", 3}, {"away", 4},
        {"headphones", 5}, {"HEADPHONES", 5}, {"OnLine", 2}, {"Busy", 3}, {"unknown", 0},
        {"", 0},           {"online ", 0},    {"onlin", 0},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(StatusCodeFromText(text), code) << text;
    }
}

TEST(PresenceCodes, StatusCodesWriteTheirTextAndEveryOtherCodeWritesOnline) {
    // The fallbacks differ by direction: an unknown text reads as offline, an unknown code writes
    // "online". Codes 6 and 7 therefore do not survive a round trip; 6 writes "online", which
    // reads back as 2.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "offline"},    {1, "standby"}, {2, "online"}, {3, "busy"},    {4, "away"},
        {5, "headphones"}, {6, "online"},  {7, "online"}, {-1, "online"}, {99, "online"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(StatusCodeToText(code), text) << code;
    }
}

TEST(PresenceCodes, DeviceCodesConvertBothWays) {
    EXPECT_EQ(DeviceCodeFromText("desktop"), 1);
    EXPECT_EQ(DeviceCodeFromText("Mobile"), 2);
    EXPECT_EQ(DeviceCodeFromText("DESKTOP"), 1);
    EXPECT_EQ(DeviceCodeFromText("tablet"), 0);
    EXPECT_EQ(DeviceCodeToText(1), "desktop");
    EXPECT_EQ(DeviceCodeToText(2), "mobile");
    // Codes without a device text write an empty string, not a default device.
    EXPECT_EQ(DeviceCodeToText(0), "");
    EXPECT_EQ(DeviceCodeToText(3), "");
}

TEST(PresenceCodes, PlatformTextsReadIgnoringCase) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"windows", 1}, {"BlackBerry", 2}, {"android", 3}, {"iOS", 4}, {"wp", 5}, {"WP", 5}, {"linux", 0}, {"", 0},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(PlatformCodeFromText(text), code) << text;
    }
}

TEST(PresenceCodes, StatusImages) {
    // Code 7 has an image of its own; 6, 8 and -1 share image 1 with offline.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 1}, {1, 16}, {2, 0}, {3, 2}, {4, 3}, {5, 4}, {6, 1}, {7, 17}, {8, 1}, {-1, 1},
    };
    for (const auto& [code, image] : cases) {
        EXPECT_EQ(StatusToImageCode(code), image) << code;
    }
    EXPECT_EQ(GetDefaultImageIndex(), 6);
}

}  // namespace
