/*
 * Checks the fixed texts, images and icons that CCustomization hands out, and how the screen's DPI
 * picks between normal and high-DPI images. The tests set the DPI through a source shared by the
 * process and build a new CCustomization after each change. Loaded bitmaps and icons belong to the
 * caller, so each test deletes what it loads. The later helpers measure the colour of a strip's
 * frame and build icon files byte by byte for the damaged cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CCustomization.h"
#include "foundation/IconResource.h"
#include "platform/system/Resources.h"
#include "platform/ui/ScreenDpi.h"

namespace {

using namespace plat;

// The screen answers with a DPI of the test's choosing while the fixture lives.
class Customization : public ::testing::Test {
protected:
    // The source is process-wide, so it is cleared after each test; otherwise the next one would
    // start with this test's DPI.
    ~Customization() override { SetScreenDpiSource({}); }

    static void SetDpi(int dpi) {
        // The DPI is captured by value because the source is called long after SetDpi has
        // returned.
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
    // The values 143 and 144 pin the threshold, which is one and a half times the usual 96 DPI.
    const std::pair<int, bool> cases[] = {{96, false}, {120, false}, {143, false}, {144, true}, {192, true}};
    for (const auto& [dpi, highDpi] : cases) {
        SetDpi(dpi);
        EXPECT_EQ(DetectHighDpi(), highDpi) << dpi;
        const CCustomization customization;
        EXPECT_EQ(customization.IsHighDpi(), highDpi) << dpi;
        HBITMAP lock = customization.LoadLockImage(CLR_NONE);
        ASSERT_NE(lock, nullptr) << dpi;
        EXPECT_EQ(SizeOf(lock).width, highDpi ? 96 : 48) << dpi;
        DeleteObject(lock);
    }
    SetScreenDpiSource({});
    EXPECT_FALSE(CCustomization().IsHighDpi()) << "without a display the screen has 96 DPI";
}

TEST_F(Customization, SmallBuddyImageAtHighDpiIsTheNormalLargeOne) {
    // The large image is loaded while no source is set, so at 96 DPI. Moving this below SetDpi
    // would load the high-DPI strip, 1536 x 64, and the comparison with the small high-DPI strip,
    // 768 x 32, would fail.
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

// One row of the image table: the loader as a member pointer, so that a single loop can call them
// all, and the size expected in each mode. The two sizes are equal for images that have no larger
// variant, such as the about logo.
struct ImageCase {
    const char* name;
    Getter getter;
    Size normal;
    Size highDpi;
};

// Strips hold their frames side by side (the push-to-talk strips stacked): the status strips 24 square frames, the
// tab strip 5, the voice strips 3 twice as wide as high; high-DPI frames are twice the size.
const ImageCase kImages[] = {
    {"342", &CCustomization::LoadPng342, {288, 12}, {384, 16}},
    {"304", &CCustomization::LoadPng304, {16, 16}, {32, 32}},
    {"334", &CCustomization::LoadPng334, {32, 16}, {64, 32}},
    {"363", &CCustomization::LoadPng363, {16, 16}, {32, 32}},
    {"1235", &CCustomization::LoadPng1235, {64, 16}, {128, 32}},
    {"1234", &CCustomization::LoadPng1234, {80, 16}, {160, 32}},
    {"401", &CCustomization::LoadPng401, {10, 10}, {20, 20}},
    {"406", &CCustomization::LoadPng406, {20, 20}, {40, 40}},
    {"405", &CCustomization::LoadPng405, {10, 10}, {20, 20}},
    {"222", &CCustomization::LoadPng222, {16, 16}, {32, 32}},
    {"224", &CCustomization::LoadPng224, {96, 16}, {192, 32}},
    {"226", &CCustomization::LoadPng226, {96, 16}, {192, 32}},
    {"320", &CCustomization::LoadPng320, {128, 16}, {256, 32}},
    {"302", &CCustomization::LoadPng302, {16, 16}, {32, 32}},
    {"402", &CCustomization::LoadPng402, {32, 16}, {64, 32}},
    {"251", &CCustomization::LoadPng251, {256, 32}, {512, 64}},
    {"buddy large", &CCustomization::LoadBuddyLargeImage, {768, 32}, {1536, 64}},
    {"buddy small", &CCustomization::LoadBuddySmallImage, {384, 16}, {768, 32}},
    {"speak", &CCustomization::LoadSpeakImage, {160, 144}, {320, 288}},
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
            // The loop uses only 96 and 144, so anything but 96 stands for high DPI here.
            const Size expected = dpi == 96 ? image.normal : image.highDpi;
            const Size size = SizeOf(bitmap);
            EXPECT_EQ(size.width, expected.width) << image.name << " at " << dpi;
            EXPECT_EQ(size.height, expected.height) << image.name << " at " << dpi;
            DeleteObject(bitmap);
        }
    }
}

// The hue of the opaque part of square frame `frame` of a strip: the colours' mean weighted by their alpha.
std::string HueOfFrame(HBITMAP strip, int frame) {
    // Frames are square, so the strip's height is also the width of a frame, and frame n starts at
    // column n * height.
    const LONG size = strip->height;
    double red = 0;
    double green = 0;
    double blue = 0;
    for (LONG y = 0; y < size; ++y) {
        for (LONG x = frame * size; x < (frame + 1) * size; ++x) {
            // Pixels are stored row by row, each with alpha in the top byte, then red, green and
            // blue.
            const std::uint32_t pixel = strip->pixels[static_cast<std::size_t>(y * strip->width + x)];
            const double alpha = pixel >> 24;
            red += alpha * (pixel >> 16 & 0xFF);
            green += alpha * (pixel >> 8 & 0xFF);
            blue += alpha * (pixel & 0xFF);
        }
    }
    // The sums are only compared with each other, so they need no division by the total alpha.
    // Yellow is tested first because it would otherwise count as red or green. With red 200, green
    // 150 and blue 40 both exceed 80, and 150 is more than 0.6 * 200 = 120, so the frame is
    // yellow; with green 100 it fails that last test and is red.
    if (red > 2 * blue && green > 2 * blue && std::min(red, green) > 0.6 * std::max(red, green)) {
        return "yellow";
    }
    if (red > green && red > blue) {
        return "red";
    }
    return green > blue ? "green" : "blue";
}

TEST_F(Customization, NotificationMarksOfTheStatusStripHaveTheirColours) {
    // The notification dialogs draw these frames: the flags, the alert bell and the warning triangle.
    const std::pair<int, const char*> marks[] = {{11, "green"}, {12, "blue"}, {13, "red"}, {22, "yellow"}, {23, "red"}};
    for (const int dpi : {96, 144}) {
        SetDpi(dpi);
        HBITMAP strip = CCustomization().LoadBuddyLargeImage(CLR_NONE);
        ASSERT_NE(strip, nullptr) << dpi;
        // HueOfFrame does not check its frame number. With 24 frames confirmed, the highest one
        // asked for below, 23, still lies inside the strip.
        ASSERT_EQ(strip->width, 24 * strip->height) << dpi;
        for (const auto& [frame, hue] : marks) {
            EXPECT_EQ(HueOfFrame(strip, frame), hue) << "frame " << frame << " at " << dpi;
        }
        DeleteObject(strip);
    }
}

TEST_F(Customization, ProgramIconAtTheAskedSizes) {
    const CCustomization customization;
    // Each pair holds the size asked for and the size expected: 0 gives the 16 pixel icon, and the
    // other sizes come back exactly as asked.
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

std::string Le16(std::uint32_t value) {
    // The braces build the string from two characters, so zero bytes are kept: 40 becomes the byte
    // 0x28 followed by a zero.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string Le32(std::uint32_t value) {
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}

// An icon file whose directory has one 16 x 16 entry of 32 bits, claiming `size` bytes right after the directory,
// followed by `image`.
std::string IconFile(std::uint32_t size, const std::string& image) {
    // The directory takes 6 bytes for its three leading words and 16 for the entry, which makes
    // the image offset 22. The literal needs its explicit length of 4, since it would otherwise
    // end at its first zero byte.
    return Le16(0) + Le16(1) + Le16(1) + std::string("\x10\x10\0\0", 4) + Le16(1) + Le16(32) + Le32(size) + Le32(22) +
           image;
}

TEST_F(Customization, NoProgramIconFromAMissingOrDamagedIconFile) {
    EXPECT_EQ(foundation::LoadIconResource(999, 16, 16), nullptr) << "no such icon";
    // The first file announces one entry but ends before it. The second claims 40 bytes of image
    // and has none, and the third has the 40 bytes but all of them zero.
    const std::pair<const char*, std::string> damaged[] = {
        {"a directory that is cut off", Le16(0) + Le16(1) + Le16(1)},
        {"an image beyond the file", IconFile(40, "")},
        {"an image that is no bitmap", IconFile(40, std::string(40, '\0'))},
    };
    for (const auto& [name, bytes] : damaged) {
        // The override lasts for one round of the loop, so each case sees only its own bytes. Both
        // ways to the program icon have to give null.
        const ScopedResourceOverride icon("ICON", foundation::kProgramIcon, bytes);
        EXPECT_EQ(CCustomization().LoadIcon(16, 16), nullptr) << name;
        EXPECT_EQ(foundation::LoadIconResource(foundation::kProgramIcon, 32, 32), nullptr) << name;
    }
}

}  // namespace
