#pragma once

#include "platform/ui/Messages.h"

namespace NAdvOpt {

// Where the options window puts its parts, from its template's client area and Apply button and from the largest
// page: the margins m (right) and b (bottom) that Apply keeps from the corner, a caption bar 35 high over the page
// area at the right, and the page toolbar in the column left of them. The window grows downwards when a page is
// taller than the space above Apply, and again when the toolbar's buttons need more height than the column has.
struct OptionsLayout {
    plat::RECT caption{};
    plat::RECT pages{};
    plat::RECT toolbar{};
    int growth = 0;  // how much taller the window becomes
};

struct OptionsLayoutInput {
    plat::SIZE client{};       // of the window as its template made it
    plat::RECT apply{};        // the Apply button in client coordinates
    plat::SIZE largestPage{};  // the largest client width and height among the pages
    int pageCount = 0;
};

constexpr int kCaptionHeight = 35;
// The page toolbar's buttons: their height is this share of their width, the width the column's less 10.
constexpr double kButtonAspect = 0.68;

OptionsLayout ComputeOptionsLayout(const OptionsLayoutInput& input);

}  // namespace NAdvOpt
