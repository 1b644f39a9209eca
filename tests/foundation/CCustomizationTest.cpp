#include <gtest/gtest.h>

#include <vector>

#include "foundation/CCustomization.h"
#include "platform/ui/ScreenDpi.h"

namespace {

using namespace plat;

// The screen answers with a DPI of the test's choosing while the fixture lives.
class Customization : public ::testing::Test {
protected:
    ~Customization() override { SetScreenDpiSource({}); }

    static void SetDpi(int dpi) {
        SetScreenDpiSource([dpi] { return dpi; });
    }
};

struct Size {
    LONG width;
    LONG height;
};

Size SizeOf(HBITMAP bitmap) {
    BITMAP record;
    GetObject(bitmap, sizeof(record), &record);
    return {record.bmWidth, record.bmHeight};
}

TEST_F(Customization, FixedAnswersOfThisEdition) {
    CCustomization customization;
    EXPECT_TRUE(customization.IsLoaded());
    EXPECT_FALSE(customization.IsCustom());
    EXPECT_EQ(customization.GetProductName(), L"OrvanTeam");
    EXPECT_EQ(customization.GetCredits(), L"");
    EXPECT_EQ(customization.GetMainUrl(true), customization.GetMainUrl(false));
    EXPECT_EQ(customization.GetHelpAudioUrl(), customization.GetHelpUrl());
    EXPECT_EQ(customization.GetMapUrl().rfind(L"https://", 0), 0u);
    EXPECT_NE(customization.GetMapUrl().back(), L'/');
    EXPECT_FALSE(customization.GetLegalNotice().empty());
    customization.SetLanguage(L"");
    EXPECT_EQ(customization.GetLanguage(), L"en");
    customization.SetLanguage(L"de");
    EXPECT_EQ(customization.GetLanguage(), L"de");
}

TEST_F(Customization, HighDpiImagesFrom144DotsPerInch) {
    const std::pair<int, bool> cases[] = {{96, false}, {120, false}, {143, false}, {144, true}, {192, true}};
    for (const auto& [dpi, highDpi] : cases) {
        SetDpi(dpi);
        EXPECT_EQ(DetectHighDpi(), highDpi) << dpi;
        EXPECT_EQ(CCustomization().IsHighDpi(), highDpi) << dpi;
    }
    SetScreenDpiSource({});
    EXPECT_FALSE(CCustomization().IsHighDpi()) << "without a display the screen has 96 DPI";
}

TEST_F(Customization, SmallBuddyImageAtHighDpiIsTheNormalLargeOne) {
    HBITMAP large = CCustomization().LoadBuddyLargeImage(CLR_NONE);
    SetDpi(144);
    HBITMAP small = CCustomization().LoadBuddySmallImage(CLR_NONE);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, large->width);
    EXPECT_EQ(small->height, large->height);
    EXPECT_EQ(small->pixels, large->pixels);
    DeleteObject(large);
    DeleteObject(small);
}

using Getter = HBITMAP (CCustomization::*)(COLORREF) const;

struct ImageCase {
    const char* name;
    Getter getter;
    Size normal;
    Size highDpi;
};

// Strips hold their frames side by side (the push-to-talk strips stacked); high-DPI frames are twice the size.
const ImageCase kImages[] = {
    {"342", &CCustomization::LoadPng342, {120, 12}, {160, 16}},
    {"304", &CCustomization::LoadPng304, {20, 16}, {40, 32}},
    {"334", &CCustomization::LoadPng334, {32, 16}, {64, 32}},
    {"363", &CCustomization::LoadPng363, {16, 16}, {32, 32}},
    {"1235", &CCustomization::LoadPng1235, {64, 16}, {128, 32}},
    {"1234", &CCustomization::LoadPng1234, {16, 16}, {32, 32}},
    {"401", &CCustomization::LoadPng401, {10, 10}, {20, 20}},
    {"406", &CCustomization::LoadPng406, {20, 20}, {40, 40}},
    {"405", &CCustomization::LoadPng405, {10, 10}, {20, 20}},
    {"222", &CCustomization::LoadPng222, {16, 16}, {32, 32}},
    {"224", &CCustomization::LoadPng224, {128, 16}, {256, 32}},
    {"226", &CCustomization::LoadPng226, {128, 16}, {256, 32}},
    {"320", &CCustomization::LoadPng320, {128, 16}, {256, 32}},
    {"302", &CCustomization::LoadPng302, {16, 16}, {32, 32}},
    {"402", &CCustomization::LoadPng402, {32, 16}, {64, 32}},
    {"251", &CCustomization::LoadPng251, {256, 32}, {512, 64}},
    {"buddy large", &CCustomization::LoadBuddyLargeImage, {320, 32}, {640, 64}},
    {"buddy small", &CCustomization::LoadBuddySmallImage, {160, 16}, {320, 32}},
    {"speak", &CCustomization::LoadSpeakImage, {48, 144}, {96, 288}},
    {"lock", &CCustomization::LoadLockImage, {48, 144}, {96, 288}},
    {"about logo", &CCustomization::LoadAboutLogo, {219, 44}, {219, 44}},
    {"artwork 1", &CCustomization::LoadArtwork1, {500, 58}, {500, 58}},
};

TEST_F(Customization, EveryImageLoadsAtItsSizeInBothModes) {
    for (const int dpi : {96, 144}) {
        SetDpi(dpi);
        const CCustomization customization;
        for (const auto& image : kImages) {
            HBITMAP bitmap = (customization.*image.getter)(CLR_NONE);
            ASSERT_NE(bitmap, nullptr) << image.name << " at " << dpi;
            const Size expected = dpi == 96 ? image.normal : image.highDpi;
            const Size size = SizeOf(bitmap);
            EXPECT_EQ(size.width, expected.width) << image.name << " at " << dpi;
            EXPECT_EQ(size.height, expected.height) << image.name << " at " << dpi;
            DeleteObject(bitmap);
        }
    }
}

TEST_F(Customization, ProgramIconAtTheAskedSizes) {
    const CCustomization customization;
    for (const auto& [asked, given] :
         std::vector<std::pair<int, int>>{{16, 16}, {32, 32}, {24, 24}, {0, 16}, {64, 64}}) {
        HICON icon = customization.LoadIcon(asked, asked);
        ASSERT_NE(icon, nullptr) << asked;
        IconPixels pixels;
        ASSERT_TRUE(GetIconPixels(icon, &pixels));
        EXPECT_EQ(pixels.width, given) << asked;
        EXPECT_EQ(pixels.height, given) << asked;
        // The middle of the icon is drawn, its corners are clear.
        EXPECT_EQ(pixels.argb[(given / 2) * given + given / 2] >> 24, 0xFFu) << asked;
        EXPECT_EQ(pixels.argb[0] >> 24, 0u) << asked;
        DestroyIcon(icon);
    }
}

}  // namespace
