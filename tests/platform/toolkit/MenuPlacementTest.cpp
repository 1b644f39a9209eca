/*
 * Checks where a menu of a given size is placed for a point, alignment flags and an optional
 * rectangle to keep clear of. Points near the edges are built from the screen size, while the
 * fixed ones need a screen of at least 600 by 550 pixels.
 */
#include <gtest/gtest.h>

#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuPlacement.h"
#include "platform/ui/SystemMetrics.h"

namespace {

using namespace plat;

struct Placement {
    const char* name;
    POINT at;
    UINT flags;
    // Chooses whether the rectangle to avoid is passed at all or a null pointer instead.
    bool excluded;
    POINT expected;  // the top-left corner
};

TEST(MenuPlacement, AlignsToThePointStaysOnTheScreenAndAvoidsTheExcludedRectangle) {
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    const SIZE size{100, 50};
    const RECT exclude{300, 300, 400, 340};
    // Right and bottom alignment subtract the size: 300 - 100 = 200 and 300 - 50 = 250. Without
    // TPM_VERTICAL the menu goes beside the rectangle, with it above or below.
    const Placement cases[] = {
        {"left top", {300, 300}, TPM_LEFTALIGN | TPM_TOPALIGN, false, {300, 300}},
        {"right bottom", {300, 300}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, false, {200, 250}},
        {"centred", {300, 300}, TPM_CENTERALIGN | TPM_VCENTERALIGN, false, {250, 275}},
        {"past the bottom right", {width - 10, height - 10}, 0, false, {width - 100, height - 50}},
        {"past the top left", {5, 5}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, false, {0, 0}},
        {"beside, right", {300, 300}, 0, true, {400, 300}},
        {"beside, left with right alignment", {300, 300}, TPM_RIGHTALIGN, true, {200, 300}},
        {"below with vertical", {300, 300}, TPM_VERTICAL, true, {300, 340}},
        {"above with vertical bottom alignment", {300, 320}, TPM_VERTICAL | TPM_BOTTOMALIGN, true, {300, 250}},
        {"no overlap, no move", {500, 500}, 0, true, {500, 500}},
    };
    for (const auto& c : cases) {
        const RECT rect = detail::PlaceMenu(size, c.at, c.flags, c.excluded ? &exclude : nullptr);
        EXPECT_EQ(rect, (RECT{c.expected.x, c.expected.y, c.expected.x + 100, c.expected.y + 50})) << c.name;
    }
}

TEST(MenuPlacement, FlipsToTheOtherSideWhenTheScreenEnds) {
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const RECT exclude{width - 150, 100, width - 20, 200};
    const RECT rect = detail::PlaceMenu({100, 50}, {width - 150, 100}, 0, &exclude);
    // To the right the menu would end at width - 20 + 100, past the screen, so it goes left: width
    // - 150 - 100.
    EXPECT_EQ(rect.left, width - 250);  // no room on the right
}

}  // namespace
