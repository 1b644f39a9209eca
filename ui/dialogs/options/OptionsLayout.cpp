/*
 * Computes the rectangles of the options window from the right and bottom edges inwards, adding up
 * the growth on the way; the toolbar comes last because its bottom depends on the final growth.
 */
#include "ui/dialogs/options/OptionsLayout.h"

#include <cmath>

namespace NAdvOpt {

OptionsLayout ComputeOptionsLayout(const OptionsLayoutInput& input) {
    const int right = input.client.cx;
    const int m = right - input.apply.right;
    const int b = input.client.cy - input.apply.bottom;
    const int width = input.largestPage.cx;
    const int left = right - width;
    OptionsLayout layout;
    layout.caption = {left, b, right - m, b + kCaptionHeight};
    layout.pages = {left, b + kCaptionHeight, right, b + kCaptionHeight + input.largestPage.cy};
    if (input.apply.top < layout.pages.bottom) {
        layout.growth = layout.pages.bottom - input.apply.top;
    }
    const int t = left - 2 * m;
    // With a column width t of 65, a button is floor(0.68 * 55) = 37 high, and eight need 8 * 37 +
    // 8 = 304.
    const int needed = input.pageCount * static_cast<int>(std::floor(kButtonAspect * static_cast<double>(t - 10))) + 8;
    // Includes the growth for the pages, so the toolbar adds only what is still lacking.
    const int height = input.client.cy + layout.growth;
    if (needed + 2 * b > height) {
        layout.growth += needed + 2 * b - height;
    }
    layout.toolbar = {m, b, left - m, input.client.cy + layout.growth - b};
    return layout;
}

}  // namespace NAdvOpt
