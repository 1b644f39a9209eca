#pragma once

#include "platform/ui/Messages.h"

class CAnimation;

// What the contact rows and the recents rows lay out alike: the status icon at the left, the text beside it, and
// the zones taken from the text's right end, right to left, each followed by a gap.
namespace contactsui {

constexpr int kZoneGap = 4;

// The status icon (the strip's frame, a missing strip still 16 or 32 px high) centred at the row's left and the
// text from the icon to the row's end, within the vertical margin of the mode.
void PlaceIconAndText(const plat::RECT& row, const CAnimation& strip, bool compact, plat::RECT& icon, plat::RECT& text);
// A zone of `size` at `top` taken from the text's right end.
void TakeZone(plat::RECT& text, plat::RECT& zone, plat::SIZE size, int top);
// The top of a zone of `height` centred in the row.
inline int CentredTop(const plat::RECT& row, int height) {
    return row.top + (row.bottom - row.top - height) / 2;
}

}  // namespace contactsui
