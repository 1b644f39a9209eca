/*
 * Works out the viewer's sizes and rectangles by arithmetic alone, without touching a window.
 * BottomBandHeight is shared by ClientSizeFor and PlaceViewer, so the height reserved for the
 * buttons and the height they are placed in stay equal.
 */
#include "ui/conversation/images/ViewerLayout.h"

#include <algorithm>

namespace conversation {

namespace {

constexpr int kMargin = 12;
// The picture's frame.
constexpr int kFrame = 2;

}  // namespace

int BottomBandHeight(const ViewerMeasures& measures) {
    return measures.buttonHeight + 2 * kMargin;
}

int MinimumClientWidth(const ViewerMeasures& measures) {
    // Two button heights for "100%", one for each arrow and one left for the counter, with seven
    // margins between and around the parts. Heights of 24 and widths of 90 give 120 + 180 + 84 =
    // 384.
    return 5 * measures.buttonHeight + 2 * measures.buttonWidth + 7 * kMargin;
}

// The least width is a window width and the least height a client height; both are compared with the client size.
plat::SIZE ClientSizeFor(const ViewerMeasures& measures, plat::SIZE picture) {
    // An 800 x 600 picture with a header of 40 and buttons 24 high needs 802 x 690 (600 + 40 + 48
    // + 2), unless a minimum is larger.
    return {std::max<plat::LONG>(picture.cx + kFrame, measures.minimumWidth),
            std::max<plat::LONG>(picture.cy + measures.headerHeight + BottomBandHeight(measures) + kFrame,
                                 measures.minimumHeight)};
}

ViewerPlaces PlaceViewer(const ViewerMeasures& measures, plat::SIZE client) {
    const int h = measures.buttonHeight;
    const int w = measures.buttonWidth;
    const int top = client.cy - h - kMargin;
    ViewerPlaces places{};
    places.header = {0, 0, client.cx, measures.headerHeight};
    places.picture = {0, measures.headerHeight, client.cx,
                      std::max(measures.headerHeight, client.cy - BottomBandHeight(measures))};
    places.fit = {kMargin, top, kMargin + 2 * h, top + h};
    places.previous = {2 * h + 2 * kMargin, top, 3 * h + 2 * kMargin, top + h};
    places.next = {3 * h + 3 * kMargin, top, 4 * h + 3 * kMargin, top + h};
    places.remove = {client.cx - kMargin - w, top, client.cx - kMargin, top + h};
    // Measured from the "Delete" button, whose rectangle must be set first; the counter's right
    // end depends on this one in turn.
    places.save = {places.remove.left - kMargin - w, top, places.remove.left - kMargin, top + h};
    const int counterLeft = 4 * h + 4 * kMargin;
    places.counter = {counterLeft, top, std::max(counterLeft, places.save.left - kMargin), top + h};
    return places;
}

}  // namespace conversation
