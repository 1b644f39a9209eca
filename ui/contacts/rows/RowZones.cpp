/*
 * Splits a contact row by plain arithmetic: the icon fixes where the text starts, then each zone
 * taken narrows that same text rectangle.
 */
#include "ui/contacts/rows/RowZones.h"

#include <algorithm>

#include "ui/kit/drawing/CAnimation.h"

namespace contactsui {

void PlaceIconAndText(const plat::RECT& row, const CAnimation& strip, bool compact, plat::RECT& icon,
                      plat::RECT& text) {
    // At zero width the text still starts two gaps, 8 px, from the row's left.
    const int iconWidth = std::max(strip.GetFrameWidth(), 0);
    const int iconHeight = strip.GetFrameHeight() >= 1 ? strip.GetFrameHeight() : (compact ? 16 : 32);
    const int margin = compact ? 4 : 2;
    const int top = CentredTop(row, iconHeight);
    icon = {row.left + kZoneGap, top, row.left + kZoneGap + iconWidth, top + iconHeight};
    text = {icon.right + kZoneGap, row.top + margin, row.right - kZoneGap, row.bottom - margin};
}

// Call order sets zone order: with text.right 200, a 16 px wide zone spans 184 to 200 and leaves
// text.right at 180 for the next.
void TakeZone(plat::RECT& text, plat::RECT& zone, plat::SIZE size, int top) {
    zone = {text.right - size.cx, top, text.right, top + size.cy};
    text.right = zone.left - kZoneGap;
}

}  // namespace contactsui
