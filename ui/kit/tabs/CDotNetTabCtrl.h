#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/tabs/CTabViewTabItem.h"
#include "ui/kit/tooltips/CToolTipManager.h"

class ITabResources;

// The tab strip of a tabbed frame: the toolkit's tab control ("SysTabControl32", which keeps the selection, hit
// tests, takes the keys and tells its parent TCN_SELCHANGE) taken over for items of our own (CTabViewTabItem) and a
// look of our own: each item's icon and title, its badge drawn by the owner (ITabResources), by style the selected
// title bold, the item under the mouse in the hot colour and the titles as tooltips. UI thread.
class CDotNetTabCtrl : public kit::KitWindow {
public:
    // Styles of the strip (not window styles).
    static constexpr plat::DWORD kStyleBottom = 0x0002;  // the frame puts the strip below its view
    static constexpr plat::DWORD kStyleHotTrack = 0x0040;
    static constexpr plat::DWORD kStyleBoldSelected = 0x2000;
    static constexpr plat::DWORD kStyleToolTips = 0x4000;

    // Sent to the parent when the close button of the selected item is clicked (wParam 0, lParam its index).
    static constexpr plat::UINT kCloseClicked = plat::WM_USER + 290;

    explicit CDotNetTabCtrl(plat::DWORD styles) : m_styles(styles) {}
    ~CDotNetTabCtrl() override;
    CDotNetTabCtrl(const CDotNetTabCtrl&) = delete;
    CDotNetTabCtrl& operator=(const CDotNetTabCtrl&) = delete;

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id);
    plat::DWORD GetStyles() const { return m_styles; }
    void SetTabResources(ITabResources* resources);
    // The titles' font, not owned; the selected title is drawn in a bold copy of it.
    void SetFont(plat::HFONT font);
    // The items stand the whole height of the strip.
    void SetStripHeight(int height);
    // The selected item shows a close button at its right end, drawn by the resources.
    void SetCloseButton(bool shown);

    int InsertItem(const CTabViewTabItem& item);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null for an index out of range.
    const CTabViewTabItem* GetItem(int index) const;
    bool SetItemText(int index, std::wstring title);
    // The index of the item that shows `view`, -1 for none.
    int FindItem(plat::HWND view) const;
    // The index of the item of that id, -1 for none.
    int FindItem(const std::string& id) const;
    bool DeleteItem(int index);
    int GetCurSel() const;
    // The program's choice: no notification.
    void SetCurSel(int index);
    int GetHotItem() const { return m_hot; }
    plat::RECT GetItemRect(int index) const;
    // The close button of the selected item; empty without close buttons or a selection.
    plat::RECT GetCloseRect() const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Paint(plat::HDC dc);
    void PaintItem(plat::HDC dc, int index, bool selected);
    void UpdatePadding();
    void UpdateTools();
    void Track(plat::POINT point);
    void SetHot(int index);
    bool OnCloseMouse(plat::UINT message, plat::POINT point);
    bool HasStyle(plat::DWORD style) const { return (m_styles & style) != 0; }

    const plat::DWORD m_styles;
    std::vector<CTabViewTabItem> m_items;
    ITabResources* m_resources = nullptr;
    plat::HFONT m_font = nullptr;
    plat::HFONT m_bold = nullptr;
    int m_stripHeight = 0;
    int m_hot = -1;
    bool m_leaveTracked = false;
    bool m_closeButton = false;
    bool m_closeHot = false;
    bool m_closePressed = false;
    CToolTipManager m_tips;
};
