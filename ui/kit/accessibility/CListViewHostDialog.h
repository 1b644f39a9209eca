#pragma once

#include <string>

#include "platform/ui/Messages.h"

// What a hosted list view (CHostedListView) and its accessibility proxy ask of the dialog that hosts it.
class CListViewHostDialog {
public:
    virtual ~CListViewHostDialog() = default;

    // A double click: the row hit (−1 for none), its rectangle spanning the list's client width, the point.
    virtual void OnItemDoubleClick(int index, const plat::RECT& row, plat::POINT point) = 0;
    // A context-menu request at the screen point, from the mouse or else from the keyboard.
    virtual void OnContextMenu(int x, int y, bool fromMouse) = 0;
    // The list's scroll tracking: true while the user drags the scroll thumb.
    virtual void OnScrollTracking(bool tracking) = 0;
    // The window the list reports as its parent.
    virtual plat::HWND GetParentHwnd() = 0;
    virtual int GetItemCount() = 0;
    virtual std::wstring GetAccessibleName() = 0;
    virtual std::wstring GetItemText(int index) = 0;
};
