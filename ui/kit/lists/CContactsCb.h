#pragma once

#include <memory>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"

namespace BUDDY_ {
class CItem;
}

// What a contact list control asks of the dialog that hosts it: its rows' look, their clicks, keys, drags and
// menus. Indexes are row indexes; points are in the list's client coordinates unless said otherwise. Called on the
// UI thread.
class CContactsCb {
public:
    virtual ~CContactsCb() = default;

    // Left button pressed: true when a zone of the row took it, and the list then does nothing else.
    virtual bool OnRowClick(int x, int y) = 0;
    // True when handled; otherwise the list's own double-click road runs.
    virtual bool OnRowDoubleClick(int x, int y) = 0;
    // Hover tracking; also with the cursor's position when the mouse leaves and after a rebuild.
    virtual void OnMouseMove(int x, int y) = 0;
    // A drag ended over the row (in a reorder drag the row count below the last row; -1 outside the list).
    virtual void OnDrop(int index) = 0;
    // Enter on the focused row, or a double click nobody else handled.
    virtual void OnActivate(int index) = 0;
    // Esc or Backspace.
    virtual void OnBack() = 0;
    virtual void OnRightKey(int index) = 0;
    // A press-and-hold on a row reached the hold time, and ended.
    virtual void OnHoldStart() = 0;
    virtual void OnHoldEnd() = 0;
    // The key of the row's item, empty when none.
    virtual std::string GetItemKey(int index) = 0;
    // During a drag onto rows: true makes every row with a key refuse the drop, false leaves it to CanDropOn.
    virtual bool RefusesDropOnItems() = 0;
    virtual int GetRowHeight() = 0;
    virtual int GetHorizontalMargin() = 0;
    virtual int GetVerticalMargin() = 0;
    // Paints one row: `live` for a list the user works with, `dragImage` for the picture of a drag.
    virtual void DrawRow(const std::shared_ptr<BUDDY_::CItem>& item, plat::HDC dc, const plat::RECT& rect,
                         bool selected, bool focused, bool hot, bool live, bool dragImage, plat::HWND window) = 0;
    virtual void DrawRowByKey(const std::string& key, plat::HDC dc, const plat::RECT& rect, bool selected, bool focused,
                              bool hot, bool live, bool dragImage, plat::HWND window) = 0;
    // At a screen point; `byMouse` false when the menu key or Shift+F10 asked.
    virtual void ShowContextMenu(int index, int x, int y, bool byMouse) = 0;
    // Dragging rows reorders them (an insert mark) rather than dropping onto a row.
    virtual bool IsReorderDrag() = 0;
    virtual bool CanDrag(int index) = 0;
    virtual bool CanDropOn(int index) = 0;
};
