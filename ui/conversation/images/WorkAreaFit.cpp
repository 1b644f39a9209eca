/*
 * Fits a window into a work area by applying one rule to its horizontal and then its vertical
 * extent.
 */
#include "ui/conversation/images/WorkAreaFit.h"

namespace conversation {

namespace {

// One direction: the window's [start, end) within the area's [low, high).
void Fit(plat::LONG& start, plat::LONG& end, plat::LONG low, plat::LONG high) {
    // The size is tested first, so a window moved in from the far end cannot pass the near one:
    // [1800, 2200) in [0, 1920) becomes [1520, 1920).
    const plat::LONG size = end - start;
    if (size >= high - low) {
        start = low;
        end = high;
    } else if (end > high) {
        start = high - size;
        end = high;
    } else if (start < low) {
        start = low;
        end = low + size;
    }
}

}  // namespace

plat::RECT FitIntoWorkArea(const plat::RECT& window, const plat::RECT& workArea) {
    plat::RECT fitted = window;
    Fit(fitted.left, fitted.right, workArea.left, workArea.right);
    Fit(fitted.top, fitted.bottom, workArea.top, workArea.bottom);
    return fitted;
}

}  // namespace conversation
