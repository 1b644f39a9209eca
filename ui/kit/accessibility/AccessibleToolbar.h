#pragma once

#include <vector>

#include "ui/kit/accessibility/CAccessibleWidget.h"

// What the options window's page toolbar gives its proxy: its window, its buttons in order and the id of the
// button selected, with its texts as a widget.
class AccessibleToolbar : public CAccessibleWidget {
public:
    using CAccessibleWidget::CAccessibleWidget;

    virtual plat::HWND GetToolbarWindow() = 0;
    virtual std::vector<plat::HWND> GetButtonWindows() = 0;
    virtual int GetSelectedId() = 0;
};

// What a toolbar button gives its proxy.
class AccessibleButton : public CAccessibleWidget {
public:
    using CAccessibleWidget::CAccessibleWidget;

    virtual plat::HWND GetButtonWindow() = 0;
};
