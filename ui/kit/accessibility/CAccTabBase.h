#pragma once

#include <string>

#include "platform/ui/Messages.h"

// What a two-tab strip gives its accessibility proxy (CAccTabObjectBase).
class CAccTabBase {
public:
    struct TabItem {
        plat::RECT rect{};  // in the strip's client coordinates
        std::wstring text;
        bool hot = false;
    };

    virtual ~CAccTabBase() = default;

    virtual plat::HWND GetParentWindow() = 0;
    virtual plat::HWND GetTabWindow() = 0;
    // The tab at `index`, the last one for an index past the end; false when there is no tab.
    virtual bool GetTabItem(int index, TabItem& item) = 0;
    virtual int GetTabCount() = 0;
    virtual plat::RECT GetTabAreaRect() = 0;
    virtual int GetSelectedIndex() = 0;
    virtual int GetHotIndex() = 0;
    virtual void SelectTab(int index) = 0;
};
