/*
 * Checks how the banner takes, closes and then refuses a text, and the digest that identifies a
 * closed text. Close stores the digest in the settings and a later Take looks it up, so one
 * settings object has to serve the whole sequence.
 */
#include "ui/shell/frame/PromoBanner.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"

namespace {

constexpr shell::PromoBanner::LogTexts kTexts{L"closed %s", L"new %s"};

TEST(PromoBanner, KeepsATextUntilTheUserClosesItAndLeavesItOutOnceClosed) {
    CUserSettingsWin32 settings(nullptr, L"", L"");
    shell::PromoBanner banner;
    EXPECT_TRUE(banner.IsClosable());
    banner.Take(L"Fresh news", false, settings, nullptr, kTexts);
    EXPECT_EQ(banner.GetText(), L"Fresh news");
    EXPECT_FALSE(banner.IsClosable());

    // The banner is not closable at this point, yet Close still clears the text and records it as
    // viewed.
    banner.Close(settings, nullptr);
    EXPECT_EQ(banner.GetText(), L"");
    EXPECT_TRUE(settings.IsPromoViewed(shell::PromoDigest(L"Fresh news")));
    banner.Take(L"Fresh news", true, settings, nullptr, kTexts);
    EXPECT_EQ(banner.GetText(), L"") << "closed before";
    // The flag follows the latest Take even when its text is left out.
    EXPECT_TRUE(banner.IsClosable());
    banner.Take(L"Other news", true, settings, nullptr, kTexts);
    EXPECT_EQ(banner.GetText(), L"Other news");
}

// The settings keep the digest of the text's UTF-8 bytes.
TEST(PromoBanner, TheDigestIsTheMd5OfTheUtf8Text) {
    // The second letter takes two bytes in UTF-8, C3 A4, so four characters give five bytes to
    // hash.
    const std::string bytes = "T\xC3\xA4na";
    EXPECT_EQ(shell::PromoDigest(L"T\u00e4na"), Md5Hex(bytes.data(), bytes.size()));
    EXPECT_EQ(shell::PromoDigest(L"T\u00e4na").size(), 32u);
}

}  // namespace
