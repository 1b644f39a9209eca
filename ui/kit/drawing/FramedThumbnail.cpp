/*
 * Draws a picture into a box by fitting each axis on its own: Fit turns a box length and a picture
 * length into a target span and a source span, and the two axes together make the rectangles for
 * DrawPart. The frames follow the area drawn, not the box, and come last so that they lie over the
 * picture's edge.
 */
#include "ui/kit/drawing/FramedThumbnail.h"

#include <algorithm>

#include "platform/gdi/CBitmapImage.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"

namespace kit {
namespace {

// One axis of a picture fitted into a box: narrower shows whole and centred, else its middle, or its middle
// double extent halved when `halve`.
struct Span {
    int destination;
    int length;
    int source;
    int sourceLength;
};

// Halving 300 into a box of 100 takes 200 from 50 on and draws them 100 long at 0; a length of 80
// is taken whole and drawn 40 long at 30.
Span Fit(int box, int picture, bool halve) {
    if (halve) {
        const int wanted = std::min(picture, 2 * box);
        return {(box - wanted / 2) / 2, wanted / 2, (picture - wanted) / 2, wanted};
    }
    if (picture < box) {
        return {(box - picture) / 2, picture, 0, picture};
    }
    return {0, box, (picture - box) / 2, box};
}

}  // namespace

void DrawFramedThumbnail(plat::HDC dc, const CBitmapImage& picture, const plat::RECT& box) {
    if (picture.GetWidth() <= 0) {
        return;
    }
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The width alone decides for both axes, so that the picture keeps its proportions.
    const bool halve = picture.GetWidth() > 2 * width;
    const Span x = Fit(width, picture.GetWidth(), halve);
    const Span y = Fit(height, picture.GetHeight(), halve);
    const plat::RECT destination{box.left + x.destination, box.top + y.destination, box.left + x.destination + x.length,
                                 box.top + y.destination + y.length};
    picture.DrawPart(dc, destination, 255, {x.source, y.source, x.source + x.sourceLength, y.source + y.sourceLength});
    const plat::HBRUSH white = plat::GetStockBrush(plat::WHITE_BRUSH);
    plat::FrameRect(dc, &destination, white);
    const plat::RECT inner{destination.left + 1, destination.top + 1, destination.right - 1, destination.bottom - 1};
    plat::FrameRect(dc, &inner, white);
}

}  // namespace kit
