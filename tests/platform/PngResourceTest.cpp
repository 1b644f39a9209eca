/*
 * Loads PNG resources by number and checks the three ways of treating alpha: kept, premultiplied,
 * or blended onto a background. The first test replaces resources for its own duration to feed in
 * bad data; the second loads one real image three ways and compares the results pixel by pixel.
 */
#include <gtest/gtest.h>

#include "platform/gdi/PngResource.h"
#include "platform/system/Resources.h"

namespace {

using namespace plat;

// A resource of the program: the unread dot, 10 by 10, transparent at its corners.
constexpr WORD kDot = 401;

TEST(PngResource, MissingEmptyOrUndecodableResourcesGiveNull) {
    EXPECT_EQ(LoadPngResource(65000, CLR_NONE, false), nullptr);
    const ScopedResourceOverride notPng("PNG", 65001, "GIF89a, not a PNG at all");
    EXPECT_EQ(LoadPngResource(65001, CLR_NONE, false), nullptr);
    const ScopedResourceOverride empty("PNG", 65002, "");
    EXPECT_EQ(LoadPngResource(65002, CLR_NONE, false), nullptr);
}

TEST(PngResource, KeepsAlphaOrLaysTheImageOntoTheBackground) {
    HBITMAP straight = LoadPngResource(kDot, CLR_NONE, false);
    HBITMAP premultiplied = LoadPngResource(kDot, CLR_NONE, true);
    HBITMAP flat = LoadPngResource(kDot, RGB(255, 0, 0), false);
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(premultiplied, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(straight->width, 10);
    EXPECT_EQ(straight->height, 10);
    EXPECT_EQ(straight->pixels[0] >> 24, 0u) << "a corner is clear";
    EXPECT_EQ(flat->pixels[0], 0xFFFF0000u) << "a clear corner on red is red";
    // Row 5, column 5 of the 10 pixel wide image, where the dot is opaque.
    const std::uint32_t middle = straight->pixels[5 * 10 + 5];
    EXPECT_EQ(middle >> 24, 0xFFu);
    EXPECT_EQ(flat->pixels[5 * 10 + 5], middle) << "an opaque pixel stays as it is";
    for (std::size_t i = 0; i < straight->pixels.size(); ++i) {
        const std::uint32_t alpha = straight->pixels[i] >> 24;
        EXPECT_EQ(premultiplied->pixels[i] >> 24, alpha);
        // The lowest byte is blue, and the division cuts off the fraction: blue 200 at alpha 128
        // must come out as 100, not 100.4 rounded some other way.
        EXPECT_EQ(premultiplied->pixels[i] & 0xFF, (straight->pixels[i] & 0xFF) * alpha / 255) << i;
        EXPECT_EQ(flat->pixels[i] >> 24, 0xFFu) << i;
    }
    // Each load returns a bitmap of its own that the caller has to delete.
    DeleteObject(straight);
    DeleteObject(premultiplied);
    DeleteObject(flat);
}

}  // namespace
