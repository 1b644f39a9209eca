/*
 * Runs XftDpi over whole resource strings and compares the optional number it returns with the one
 * expected. The cases fix the accepted range, the rounding, the blanks allowed around name and
 * value, and which of several lines counts.
 */
#include "platform/ui/XResources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
    const char* resources;
    std::optional<int> dpi;
};

class XftDpiTest : public ::testing::TestWithParam<Case> {};

TEST_P(XftDpiTest, ReadsTheLastXftDpiLineAndRefusesWhatIsNoDpi) {
    EXPECT_EQ(plat::detail::XftDpi(GetParam().resources), GetParam().dpi) << GetParam().resources;
}

// A fraction goes to the nearest whole number, so 96.6 gives 97, yet 0.5 is refused rather than
// raised to 1. The upper bound is inclusive: 2000 passes and 2001 does not. In the final case the
// last line is bad, and the good 96 before it is not used instead.
INSTANTIATE_TEST_SUITE_P(Resources, XftDpiTest,
                         ::testing::Values(Case{"Xft.dpi:\t96\n", 96}, Case{"Xft.antialias:\t1\nXft.dpi:\t144\n", 144},
                                           Case{"  Xft.dpi :  120  \r\n", 120}, Case{"Xft.dpi:\t96.6", 97},
                                           Case{"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, Case{"Xft.dpi:\t1", 1},
                                           Case{"Xft.dpi:\t2000", 2000}, Case{"Xft.dpi:\t2001", std::nullopt},
                                           Case{"Xft.dpi:\t0.5", std::nullopt}, Case{"Xft.dpi:\t-96", std::nullopt},
                                           Case{"Xft.dpi:\t96dpi", std::nullopt}, Case{"Xft.dpi:", std::nullopt},
                                           Case{"Xft.dpi:\t.", std::nullopt},
                                           Case{"Xft.dpi:\t999999999999999999", std::nullopt},
                                           Case{"! Xft.dpi:\t96\n", std::nullopt}, Case{"*dpi:\t96", std::nullopt},
                                           Case{"Xft.dpi\t96", std::nullopt}, Case{"", std::nullopt},
                                           Case{"Xft.dpi:\t96\nXft.dpi:\tlarge\n", std::nullopt}));

}  // namespace
