#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"

class CTabViewTabItem;

// What a tab strip asks its owner for each item: the item's icon (by default the frame of its image index), the
// item's badge, the close button of a strip that has one, and what to do when the user selects an item. Called on
// the UI thread while the strip paints or handles input.
class ITabResources {
public:
    virtual ~ITabResources() = default;

    // The height (and width) of one icon; 0 when there are none.
    virtual int GetIconHeight() = 0;
    virtual void DrawIcon(plat::HDC dc, const CTabViewTabItem& item, int x, int y, plat::BYTE alpha) = 0;
    // Over the item's rectangle `rect` in the strip, after its icon and title.
    virtual void DrawBadge(plat::HDC dc, const CTabViewTabItem& item, const plat::RECT& rect) = 0;
    // The close button of the selected item in `rect`; only a strip with close buttons asks.
    virtual void DrawCloseButton(plat::HDC /*dc*/, const plat::RECT& /*rect*/, bool /*pressed*/, bool /*hot*/) {}
    // The user made the item the selected one.
    virtual void OnItemSelected(const CTabViewTabItem& item) = 0;
};
