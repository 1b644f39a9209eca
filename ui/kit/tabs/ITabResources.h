#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"

class CTabViewTabItem;

// What a tab strip asks its owner for each item: the icon of the item's image index, the item's badge, and what to
// do when the user selects an item. Called on the UI thread while the strip paints or handles input.
class ITabResources {
public:
    virtual ~ITabResources() = default;

    // The height (and width) of one icon; 0 when there are none.
    virtual int GetIconHeight() = 0;
    virtual void DrawIcon(plat::HDC dc, int image, int x, int y, plat::BYTE alpha) = 0;
    // Over the item's rectangle `rect` in the strip, after its icon and title.
    virtual void DrawBadge(plat::HDC dc, const CTabViewTabItem& item, const plat::RECT& rect) = 0;
    // The user made the item the selected one.
    virtual void OnItemSelected(const CTabViewTabItem& item) = 0;
};
