/*
 * Computes where the sub-buttons start and which one a point hits, from widths and row height
 * alone.
 */
#include "ui/kit/play/PlayStripLayout.h"

namespace kit {

int PlayStripLayout::Start(int k) const {
    int start = 0;
    for (int before = 1; before < k && before <= 3; ++before) {
        start += widths[before - 1];
    }
    return start;
}

int PlayStripLayout::HitTest(int clientWidth, plat::POINT point) const {
    if (point.y < 0 || point.y >= rowHeight) {
        return 0;
    }
    const int u = point.x - Origin(clientWidth);
    const int w1 = widths[0];
    const int w12 = w1 + widths[1];
    if (u >= 0 && u < w1) {
        return 1;
    }
    // With widths 50, 92 and 50, offset 49 is Previous, 50 is none and 51 is Play/Pause.
    if (u > w1 && u < w12) {
        return 2;
    }
    if (u > w12 && u < w12 + widths[2]) {
        return 3;
    }
    return 0;
}

}  // namespace kit
