#pragma once

#include <map>
#include <memory>

#include "ui/kit/tabs/ITabResources.h"

class CAnimationSource;
class CContactsTabDlgBase;

// The icons of the contacts window's tab strip: each item's frame of the icon set's tab-icon strip, and the badge
// its tab asks for (a frame of the same strip at the item's top right). The user's choice of an item gives its tab
// the keyboard focus. UI thread.
class CTabIconManager : public ITabResources {
public:
    explicit CTabIconManager(CAnimationSource* icons) : m_icons(icons) {}

    void AddTab(plat::HWND window, const std::shared_ptr<CContactsTabDlgBase>& tab) { m_tabs[window] = tab; }

    int GetIconHeight() override;
    void DrawIcon(plat::HDC dc, const CTabViewTabItem& item, int x, int y, plat::BYTE alpha) override;
    void DrawBadge(plat::HDC dc, const CTabViewTabItem& item, const plat::RECT& rect) override;
    void OnItemSelected(const CTabViewTabItem& item) override;

private:
    void DrawFrame(plat::HDC dc, int frame, int x, int y, plat::BYTE alpha);

    CAnimationSource* m_icons;
    std::map<plat::HWND, std::shared_ptr<CContactsTabDlgBase>> m_tabs;
};
