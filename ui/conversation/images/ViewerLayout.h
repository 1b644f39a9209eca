#pragma once

#include "platform/ui/Messages.h"

namespace conversation {

// The measures the viewer's layout starts from: the header's height, the size of a button (its height also the
// side of the arrows), the least window width and the least client height.
struct ViewerMeasures {
    int headerHeight = 0;
    int buttonHeight = 0;
    int buttonWidth = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
};

// Where the viewer's parts go in a client area: the header on top, the picture below it down to the bottom band,
// and in the band "100%", the arrows and the counter on the left, "Save as..." and "Delete" on the right.
struct ViewerPlaces {
    plat::RECT header;
    plat::RECT picture;
    plat::RECT fit;
    plat::RECT previous;
    plat::RECT next;
    plat::RECT counter;
    plat::RECT save;
    plat::RECT remove;
};

int BottomBandHeight(const ViewerMeasures& measures);
// The client width of a window whose window width is the least one (before the frame is added).
int MinimumClientWidth(const ViewerMeasures& measures);
// The client size that shows a picture of that size whole, but no less than the least size.
plat::SIZE ClientSizeFor(const ViewerMeasures& measures, plat::SIZE picture);
ViewerPlaces PlaceViewer(const ViewerMeasures& measures, plat::SIZE client);

}  // namespace conversation
