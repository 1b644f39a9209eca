/*
 * Checks how the locale variables become a Windows locale id: first the mapping from name to id,
 * then which of LC_ALL, LC_MESSAGES and LANG is asked first.
 */
#include <gtest/gtest.h>

#include "platform/system/Locale.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

TEST(Locale, TheUserLocaleGivesItsLocaleId) {
    // An id holds the language in its low ten bits and the variant above them: 0x0c07 is German
    // (0x07) with variant 3, while 0x0407 is German with variant 1.
    const struct {
        const char* name;
        plat::LCID lcid;
    } cases[] = {
        {"de_AT.UTF-8", 0x0c07},  // a known territory
        {"de_DE.UTF-8", 0x0407},
        {"de_BE.UTF-8", 0x0407},  // an unknown territory: the language's main variant
        {"de", 0x0407},
        {"pt_PT.UTF-8", 0x0816},
        {"pt_BR", 0x0416},
        {"zh_TW.UTF-8", 0x0404},
        {"ar_EG.UTF-8", 0x0c01},
        {"he_IL.UTF-8", 0x040d},
        {"en_GB.ISO-8859-1", 0x0809},
        {"fr_CA@euro", 0x0c0c},  // codeset and modifier do not matter
        {"sv_FI.UTF-8@euro", 0x081d},
        {"C", 0x0409},
        {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},
        {"xx_YY.UTF-8", 0x0409},  // an unknown language
        {"_DE", 0x0409},
    };
    for (const auto& c : cases) {
        // LC_ALL comes before the other variables, so the settings of the machine running the test
        // do not matter.
        const test::ScopedEnvironment all("LC_ALL", c.name);
        EXPECT_EQ(plat::GetUserDefaultLCID(), c.lcid) << c.name;
    }
}

TEST(Locale, TheFirstSetVariableDecides) {
    // An empty value counts as not set, so the question passes on to LC_MESSAGES, which gives
    // French.
    const test::ScopedEnvironment all("LC_ALL", "");
    const test::ScopedEnvironment messages("LC_MESSAGES", "fr_FR.UTF-8");
    const test::ScopedEnvironment lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(plat::GetUserDefaultLCID(), 0x040cu);
    {
        const test::ScopedEnvironment noMessages("LC_MESSAGES", nullptr);
        EXPECT_EQ(plat::GetUserDefaultLCID(), 0x0407u);
        // Now no variable names a locale, and the answer is US English, as for "C".
        const test::ScopedEnvironment noLang("LANG", nullptr);
        EXPECT_EQ(plat::GetUserDefaultLCID(), 0x0409u);
    }
    // The inner scope has given back the French and German settings, so this shows LC_ALL winning
    // over both.
    const test::ScopedEnvironment allSet("LC_ALL", "it_CH.UTF-8");
    EXPECT_EQ(plat::GetUserDefaultLCID(), 0x0810u);
}

}  // namespace
